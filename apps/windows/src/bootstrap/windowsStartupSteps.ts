import { initDesktopEventReminders } from "@corvanta/app-shell/startup/eventReminders";
import { registerMainWindowStartupSteps } from "@corvanta/app-shell/startup/mainWindowSteps";
import { registerStartupStep } from "@corvanta/app-shell/startup/startupSteps";
import { hostReminderBridge } from "@corvanta/desktop-shared/platform/reminders/hostReminderBridge";

/** The main window's start-up steps, with reminders raised by the host's scheduler. */
export function registerWindowsStartupSteps(): void {
  registerMainWindowStartupSteps();
  registerStartupStep("desktopReminders", () => initDesktopEventReminders(hostReminderBridge));
}
