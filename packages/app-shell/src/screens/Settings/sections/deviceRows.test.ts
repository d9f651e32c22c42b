import { describe, expect, it } from "vitest";

import type { DeviceListRow } from "@corvanta/core/platform/backend/deviceRegistry";

import { buildDeviceRows, relativeTime } from "./deviceRows";

const NOW = Date.parse("2026-03-10T12:00:00.000Z");

function device(
  id: string,
  label: string,
  sessions: number,
  lastSeenAt = "2026-03-10T11:55:00.000Z",
): DeviceListRow {
  return {
    id: `row-${id}`,
    userId: "u1",
    deviceId: id,
    label,
    platform: "windows",
    createdAt: lastSeenAt,
    updatedAt: lastSeenAt,
    lastSeenAt,
    activeSessionCount: sessions,
  };
}

describe("buildDeviceRows", () => {
  it("names this device, counts sessions above one and adds the unknown sessions", () => {
    const rows = buildDeviceRows(
      {
        devices: [device("d1", "Desk PC", 1), device("d2", "Laptop", 3, "2026-03-09T12:00:00.000Z")],
        unknownSessionCount: 2,
        currentDeviceId: null,
      },
      "d1",
      NOW,
    );
    expect(
      rows.map(({ title, subtitle, actionLabel, confirmTitle }) => [
        title,
        subtitle,
        actionLabel,
        confirmTitle,
      ]),
    ).toEqual([
      ["Desk PC", "This device", "Sign out", "Sign out on this device?"],
      ["Laptop", "Last seen yesterday · 3 sessions", "Sign out this device", "Sign out Laptop?"],
      [
        "Unknown device (older app version)",
        "2 sessions without device information",
        "Sign out all unknown sessions",
        "Sign out all unknown sessions?",
      ],
    ]);
  });

  it("prefers the backend's idea of the current device and counts one unknown session in the singular", () => {
    const rows = buildDeviceRows(
      {
        devices: [device("d1", "Desk PC", 2), device("d2", "Laptop", 1)],
        unknownSessionCount: 1,
        currentDeviceId: "d2",
      },
      "d1",
      NOW,
    );
    expect(rows.map((row) => [row.kind, row.subtitle])).toEqual([
      ["device", "Last seen 5 minutes ago · 2 sessions"],
      ["current", "This device"],
      ["unknown", "1 session without device information"],
    ]);
  });

  it.each([
    ["2026-03-10T11:59:30.000Z", "just now"],
    ["2026-03-10T09:00:00.000Z", "3 hours ago"],
    ["2026-02-24T12:00:00.000Z", "2 weeks ago"],
    ["not a date", "a while ago"],
  ])("relative time of %s is %s", (iso, text) => {
    expect(relativeTime(iso, NOW)).toBe(text);
  });
});
