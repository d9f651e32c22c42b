import { describe, expect, it } from "vitest";

import type { StoredIdentity } from "@corvanta/core/models/storedAccount";

import { attachmentTint, attachmentTypeLabel, formatAttachmentSize } from "./attachmentChipText";
import { composeInitialFocusTarget, pickActiveIdentity } from "./identityChoice";
import { scheduledLabel, sendLaterPresets } from "./sendLater";

const identity = (id: string, email: string, isPrimary = false): StoredIdentity => ({
  id,
  accountId: "a",
  email,
  displayName: id,
  isPrimary,
});

describe("send later", () => {
  // Local times: the presets follow the user's clock.
  it.each([
    ["a Monday", new Date(2026, 11, 14, 10, 30), new Date(2026, 11, 21, 9, 0)],
    ["a Sunday", new Date(2026, 11, 20, 23, 0), new Date(2026, 11, 21, 9, 0)],
    ["a Wednesday", new Date(2026, 11, 16, 8, 0), new Date(2026, 11, 21, 9, 0)],
  ])("on %s offers the hours, tomorrow at 09:00 and the next Monday at 09:00", (_, now, monday) => {
    const presets = sendLaterPresets(now);
    expect(presets.map((preset) => preset.label)).toEqual([
      "In 1 hour",
      "In 4 hours",
      "Tomorrow morning",
      "Monday morning",
    ]);
    expect(presets[0]?.at).toEqual(new Date(now.getTime() + 3_600_000));
    expect(presets[1]?.at).toEqual(new Date(now.getTime() + 4 * 3_600_000));
    const tomorrow = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1, 9, 0);
    expect(presets[2]?.at).toEqual(tomorrow);
    expect(presets[3]?.at).toEqual(monday);
  });

  it("labels today by time alone, tomorrow by name, later days by date", () => {
    const now = new Date(2026, 11, 16, 8, 0);
    expect(scheduledLabel(new Date(2026, 11, 16, 14, 5), now, "en-GB")).toBe("14:05");
    expect(scheduledLabel(new Date(2026, 11, 17, 9, 0), now, "en-GB")).toBe("tomorrow at 09:00");
    expect(scheduledLabel(new Date(2026, 11, 21, 9, 0), now, "en-US")).toBe("Mon, Dec 21 at 09:00 AM");
  });
});

describe("the sending identity", () => {
  const identities = [
    identity("alias", "alias@x.test"),
    identity("main", "Ada@X.test"),
    identity("prim", "p@x.test", true),
  ];
  it.each([
    ["the picked one", identities, "alias", "alias"],
    ["else the primary one", identities, "gone", "prim"],
    ["else the account's own address, ignoring case", identities.slice(0, 2), null, "main"],
    ["else the first", identities.slice(0, 1), null, "alias"],
    ["else none", [], null, undefined],
  ])("is %s", (_, list, picked, expected) => {
    expect(pickActiveIdentity(list, picked, "ada@x.test")?.id).toBe(expected);
  });

  it("starts the caret in To for a new message and in the body for a reply", () => {
    expect(composeInitialFocusTarget({ to: "  " })).toBe("to");
    expect(composeInitialFocusTarget({ to: "grace@example.test" })).toBe("body");
  });
});

describe("attachment chips", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [5 * 1024 ** 2, "5.0 MB"],
    [1.25 * 1024 ** 3, "1.25 GB"],
  ])("shows %d bytes as %s", (bytes, text) => {
    expect(formatAttachmentSize(bytes)).toBe(text);
  });

  it.each([
    ["application/pdf", "PDF", "accent"],
    ["image/png", "PNG", "accent"],
    [
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
      "VND.OPENXMLFORMATS-OFFICEDOCUMENT.SPREADSHEETML.SHEET",
      "accent",
    ],
    ["application/zip", "ZIP", "danger"],
    ["application/octet-stream", "OCTET-STREAM", "neutral"],
    ["", "file", "neutral"],
  ])("labels %j as %s, tinted %s", (type, label, tint) => {
    expect(attachmentTypeLabel(type)).toBe(label);
    expect(attachmentTint(type)).toBe(tint);
  });
});
