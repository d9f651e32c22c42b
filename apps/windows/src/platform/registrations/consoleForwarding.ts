import { installConsoleForwarding } from "@corvanta/desktop-shared/platform/consoleForwarding";

export const registerConsoleForwarding = (): void => installConsoleForwarding();
