import { hexAlpha, type ThemeColors } from "@corvanta/ui/theme";

export type StatusKind = "ready" | "syncing" | "reconnect" | "locked" | "offline" | "error";

export const STATUS_LABELS: Readonly<Record<StatusKind, string>> = {
  ready: "Ready",
  syncing: "Syncing",
  reconnect: "Reconnect",
  locked: "Locked",
  offline: "Offline",
  error: "Error",
};

export interface StatusLook {
  dot: string;
  /** Null keeps the pill's own fill. */
  fill: string | null;
  /** Null keeps the pill's own text colour. */
  text: string | null;
}

export function statusLook(kind: StatusKind, colors: ThemeColors): StatusLook {
  switch (kind) {
    case "ready":
      return { dot: colors.success, fill: null, text: null };
    case "syncing":
      return { dot: colors.accent, fill: null, text: null };
    case "reconnect":
      return { dot: colors.warning, fill: hexAlpha(colors.warning, 0.1), text: null };
    case "locked":
      return { dot: colors.text3, fill: hexAlpha(colors.text3, 0.1), text: null };
    case "offline":
      return { dot: colors.text3, fill: null, text: colors.text3 };
    case "error":
      return { dot: colors.danger, fill: hexAlpha(colors.danger, 0.1), text: null };
  }
}
