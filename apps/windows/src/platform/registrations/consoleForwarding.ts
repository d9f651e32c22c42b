import { installConsoleForwarding } from "@corvanta/desktop-shared/platform/consoleForwarding";

installConsoleForwarding();
