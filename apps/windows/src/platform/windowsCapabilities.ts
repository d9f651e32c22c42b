import type { PlatformCapabilityReport } from "@corvanta/core/platform/capabilities";

export const windowsCapabilityReport: PlatformCapabilityReport = {
  platform: "windows",
  shell: "desktop",
  notes: "desktop shell with Windows native service overrides",
  capabilities: {
    nativeTcpTransport: { status: "full", note: "native TCP transport for IMAP" },
    browserProxyTransport: {
      status: "partial",
      note: "Fastmail JMAP and Outlook traffic go through the backend proxies; other JMAP servers are reached directly through host HTTP requests",
    },
    nativeNotifications: { status: "full", note: "Windows toast notifications" },
    remotePushNotifications: {
      status: "intentional-gap",
      note: "desktop uses server-sent events, IMAP IDLE and polling instead of mobile push",
    },
    backgroundFetch: { status: "unsupported" },
    notificationActions: { status: "partial" },
    keychain: { status: "partial", note: "Credential Manager with consolidated file fallback" },
    supportLogs: { status: "full" },
    runtimeLog: { status: "full" },
    pdfViewer: { status: "partial", note: "web-view blob or frame path" },
    attachmentPicker: { status: "full" },
    defaultMailer: { status: "full" },
    launchAtLogin: { status: "full" },
    menuOrTaskbarBadge: { status: "full", note: "taskbar overlay badge" },
    calendarTray: { status: "full" },
    shareIntake: { status: "unsupported" },
    appLock: { status: "unsupported" },
    haptics: { status: "unsupported" },
    dateTimePicker: { status: "unsupported" },
    commandPalette: { status: "full" },
    dragAndDrop: { status: "full" },
    multiPaneInbox: { status: "full" },
  },
};
