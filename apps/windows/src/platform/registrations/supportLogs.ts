import { registerDesktopSupportLogsProvider } from "@corvanta/desktop-shared/platform/desktopSupportLogs";

registerDesktopSupportLogsProvider("windows");
