import type { PlatformCapabilityReport } from "@corvanta/core/platform/capabilities";

/** A plain browser: no host, so no sockets, keychain, tray or runtime log. */
export const browserCapabilityReport: PlatformCapabilityReport = {
  platform: "web",
  shell: "web",
  notes: "plain browser build without native services",
  capabilities: {
    nativeTcpTransport: { status: "unsupported" },
    browserProxyTransport: { status: "full", note: "provider traffic goes through the backend proxies" },
    nativeNotifications: { status: "partial", note: "browser notifications while the tab is open" },
    remotePushNotifications: { status: "intentional-gap", note: "server-sent events and polling instead" },
    backgroundFetch: { status: "unsupported" },
    notificationActions: { status: "unsupported" },
    keychain: { status: "unsupported", note: "secrets stay in memory for the session" },
    supportLogs: { status: "partial", note: "console only" },
    runtimeLog: { status: "unsupported" },
    pdfViewer: { status: "partial", note: "browser frame" },
    attachmentPicker: { status: "full" },
    defaultMailer: { status: "unsupported" },
    launchAtLogin: { status: "unsupported" },
    menuOrTaskbarBadge: { status: "unsupported" },
    calendarTray: { status: "unsupported" },
    shareIntake: { status: "unsupported" },
    appLock: { status: "unsupported" },
    haptics: { status: "unsupported" },
    dateTimePicker: { status: "unsupported" },
    commandPalette: { status: "full" },
    dragAndDrop: { status: "full" },
    multiPaneInbox: { status: "full" },
  },
};
