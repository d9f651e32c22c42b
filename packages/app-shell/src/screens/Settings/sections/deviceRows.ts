import type { DeviceListResponse } from "@corvanta/core/platform/backend/deviceRegistry";

export type DeviceRowKind = "current" | "device" | "unknown";

export interface DeviceRowModel {
  key: string;
  kind: DeviceRowKind;
  /** The backend's row id; null for the unknown sessions. */
  rowId: string | null;
  title: string;
  subtitle: string;
  actionLabel: string;
  confirmTitle: string;
}

const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;

/** "5 minutes ago", "yesterday", "3 weeks ago": the largest unit that fits. */
export function relativeTime(iso: string, now: number): string {
  const then = Date.parse(iso);
  if (Number.isNaN(then)) return "a while ago";
  const seconds = Math.round((then - now) / 1000);
  if (Math.abs(seconds) < 60) return "just now";
  const format = new Intl.RelativeTimeFormat("en", { numeric: "auto" });
  const units: [Intl.RelativeTimeFormatUnit, number][] = [
    ["year", 31_536_000],
    ["month", 2_592_000],
    ["week", 604_800],
    ["day", 86_400],
    ["hour", 3_600],
    ["minute", 60],
  ];
  for (const [unit, size] of units) {
    if (Math.abs(seconds) >= size) return format.format(Math.round(seconds / size), unit);
  }
  return "just now";
}

/**
 * One row per device (this one reads "This device"), the session count when a
 * device holds more than one, and a last row for sessions without device information.
 */
export function buildDeviceRows(
  list: DeviceListResponse,
  currentDeviceId: string | null,
  now: number = Date.now(),
): DeviceRowModel[] {
  const current = list.currentDeviceId ?? currentDeviceId;
  const rows: DeviceRowModel[] = list.devices.map((device) => {
    const isCurrent = current !== null && device.deviceId === current;
    const sessions =
      device.activeSessionCount > 1 ? ` · ${plural(device.activeSessionCount, "session")}` : "";
    return {
      key: device.id,
      kind: isCurrent ? "current" : "device",
      rowId: device.id,
      title: device.label,
      subtitle: `${isCurrent ? "This device" : `Last seen ${relativeTime(device.lastSeenAt, now)}`}${sessions}`,
      actionLabel: isCurrent ? "Sign out" : "Sign out this device",
      confirmTitle: isCurrent ? "Sign out on this device?" : `Sign out ${device.label}?`,
    };
  });
  if (list.unknownSessionCount > 0) {
    rows.push({
      key: "unknown-sessions",
      kind: "unknown",
      rowId: null,
      title: "Unknown device (older app version)",
      subtitle: `${plural(list.unknownSessionCount, "session")} without device information`,
      actionLabel: "Sign out all unknown sessions",
      confirmTitle: "Sign out all unknown sessions?",
    });
  }
  return rows;
}
