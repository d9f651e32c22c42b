import { registerDesktopSupportLogsProvider } from "@corvanta/desktop-shared/platform/desktopSupportLogs";

export const registerSupportLogs = (): void => registerDesktopSupportLogsProvider("windows");
