import { useState } from "react";

import { registerAttachmentPreview } from "@corvanta/app-shell/screens/Inbox/AttachmentPreview/registerAttachmentPreview";
import { registerFlaggedThreadScreens } from "@corvanta/app-shell/screens/Inbox/FlaggedDock/registerFlaggedThreadScreens";
import { registerOutboxScreen } from "@corvanta/app-shell/screens/Inbox/Outbox/registerOutboxScreen";
import { registerMessageListScreen } from "@corvanta/app-shell/screens/Inbox/MessageList/registerMessageList";
import { registerReadingPane } from "@corvanta/app-shell/screens/Inbox/ReadingPane/registerReadingPane";
import { registerSidebarScreens } from "@corvanta/app-shell/screens/Inbox/Sidebar/registerSidebar";
import { registerGlobalSearch } from "@corvanta/app-shell/screens/Inbox/GlobalSearch/registerGlobalSearch";
import { registerTopBar } from "@corvanta/app-shell/screens/Inbox/TopBar/registerTopBar";
import { InboxTitleBarControls } from "@corvanta/app-shell/screens/Inbox/TopBar/titleBarControlsPresence";
import { registerVaultUnlockPrompt } from "@corvanta/app-shell/screens/VaultUnlock/registerVaultUnlockPrompt";
import { DesktopApp } from "@corvanta/app-shell/shells/DesktopApp";
import { registerStartupImapIdleSources } from "@corvanta/app-shell/startup/imapIdleSources";
import type { BootstrapResult } from "@corvanta/app-shell/startup/bootstrapTypes";
import { prehydrateBootstrapSettings } from "@corvanta/app-shell/startup/prehydrateSettings";
import { useTheme } from "@corvanta/ui/theme";

import { bootstrapWindows } from "./bootstrap/bootstrapWindows";
import { armShutdownOnUnload } from "./bootstrap/shutdownOnUnload";
import { registerWindowsStartupSteps } from "./bootstrap/windowsStartupSteps";
import { bootTrace } from "./lib/bootTrace";
import { checkWindowsEnvironment } from "./lib/checkWindowsEnvironment";
import { resolvePreProviderWebTheme } from "./lib/preProviderTheme";
import { WindowsTitleBar } from "./platform/titleBar/WindowsTitleBar";
import { UnsupportedEnvironment } from "./UnsupportedEnvironment";

registerMessageListScreen();
registerReadingPane();
registerAttachmentPreview();
registerSidebarScreens();
registerTopBar();
registerGlobalSearch();
registerVaultUnlockPrompt();
registerOutboxScreen();
registerFlaggedThreadScreens();

/** The root component: refuses to run outside the desktop shell. */
export function App() {
  const [environment] = useState(checkWindowsEnvironment);
  if (!environment.ok) return <UnsupportedEnvironment reason={environment.reason ?? ""} />;
  return <DesktopApp bootstrap={startMainWindow} platformChrome={<ThemedTitleBar />} />;
}

let mainWindowStart: Promise<BootstrapResult> | null = null;

/**
 * Begins the main window's start-up before the first render, so its first
 * host calls go out while React draws the loading screen; the shell then
 * takes that same start and reports its outcome. Outside the desktop shell
 * the App only explains itself, and nothing starts.
 */
export function beginMainWindowStart(): void {
  if (checkWindowsEnvironment().ok) startMainWindow().catch(() => undefined);
}

/**
 * The main window's start-up, one for the whole run, however often it is
 * asked for; the shell puts its accounts into the store.
 */
function startMainWindow(): Promise<BootstrapResult> {
  mainWindowStart ??= runMainWindowStart();
  return mainWindowStart;
}

async function runMainWindowStart(): Promise<BootstrapResult> {
  armShutdownOnUnload();
  registerStartupImapIdleSources();
  registerWindowsStartupSteps();
  await prehydrateBootstrapSettings();
  const result = await bootstrapWindows();
  bootTrace(`bootstrap finished: ${result.kind}`);
  return result;
}

/** The caption buttons in the theme's colours. */
function ThemedTitleBar() {
  const { colors } = useTheme();
  return (
    <WindowsTitleBar
      colors={{ text: colors.text2, hover: colors.hover, danger: colors.danger }}
      leading={<InboxTitleBarControls />}
    />
  );
}

/** The caption buttons over the error screen, which is always dark. */
export function ErrorScreenChrome() {
  return <WindowsTitleBar colors={resolvePreProviderWebTheme(true)} />;
}
