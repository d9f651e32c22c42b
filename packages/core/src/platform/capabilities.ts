import { noteRegistration } from "./serviceRegistry";

export const PLATFORM_CAPABILITY_KEYS = [
  "nativeTcpTransport",
  "browserProxyTransport",
  "nativeNotifications",
  "remotePushNotifications",
  "backgroundFetch",
  "notificationActions",
  "keychain",
  "supportLogs",
  "runtimeLog",
  "pdfViewer",
  "attachmentPicker",
  "defaultMailer",
  "launchAtLogin",
  "menuOrTaskbarBadge",
  "calendarTray",
  "shareIntake",
  "appLock",
  "haptics",
  "dateTimePicker",
  "commandPalette",
  "dragAndDrop",
  "multiPaneInbox",
] as const;

export type PlatformCapabilityKey = (typeof PLATFORM_CAPABILITY_KEYS)[number];
export type CapabilityStatus = "full" | "partial" | "intentional-gap" | "unsupported";

export interface PlatformCapability {
  status: CapabilityStatus;
  note?: string;
}

/** The platform's self-description: logged once and added to diagnostics. */
export interface PlatformCapabilityReport {
  platform: "macos" | "ios" | "android" | "linux" | "windows" | "web";
  shell: "desktop" | "mobile" | "web";
  notes?: string;
  capabilities: Record<PlatformCapabilityKey, PlatformCapability>;
}

let stored: PlatformCapabilityReport | null = null;

// Callers get copies, so no one can edit the registered description.
const copy = (report: PlatformCapabilityReport): PlatformCapabilityReport => structuredClone(report);

export function registerPlatformCapabilityReport(report: PlatformCapabilityReport): void {
  stored = copy(report);
  noteRegistration("registerPlatformCapabilityReport");
}

export function getPlatformCapabilityReport(): PlatformCapabilityReport | null {
  return stored && copy(stored);
}

export function hasPlatformCapabilityReport(): boolean {
  return stored !== null;
}

export function formatPlatformCapabilityReport(
  report: PlatformCapabilityReport | null = getPlatformCapabilityReport(),
): string {
  if (!report) return "platformCapabilities=unregistered";
  const head = [`platform=${report.platform}`, `shell=${report.shell}`];
  if (report.notes) head.push(`notes="${report.notes}"`);
  const entries = Object.entries(report.capabilities).map(([key, { status, note }]) =>
    note ? `${key}=${status} (${note})` : `${key}=${status}`,
  );
  return [...head, ...entries].join(" ");
}

/** One console line, which console forwarding also puts in the runtime log. */
export function logPlatformCapabilityReport(): void {
  console.info(`[platform.capabilities] ${formatPlatformCapabilityReport()}`);
}
