import { QueryClientProvider } from "@tanstack/react-query";
import { useDeferredValue, useState, useSyncExternalStore, type ReactNode } from "react";

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { getQueryClient } from "@corvanta/database/readCache/queryClient";
import { TooltipOverlayHost } from "@corvanta/ui/components";
import { ThemeProvider } from "@corvanta/ui/theme";

import { AuthDialog, type ThemedImage } from "../components";
import { usePersistSettings } from "../settings";
import { ShortcutRoot } from "../shortcuts";
import { getActivityBus, hasActivityBus } from "../startup/activityBus";
import type { BootstrapResult } from "../startup/bootstrapTypes";
import { useInboxStore } from "../stores/inboxStore";
import { Onboarding } from "../screens/Onboarding";
import { chooseDesktopScreen } from "./desktopScreen";
import { DesktopLoading } from "./DesktopLoading";
import { InboxShell } from "./InboxShell";
import { useAuthStore } from "../stores/authStore";
import { getDesktopVault } from "./desktopVault";
import { hasShellSlot, ShellHooks, ShellSlot } from "./shellSlots";
import { useDesktopBoot } from "./useDesktopBoot";
import { useForegroundVaultPull } from "./useForegroundVaultPull";
import { useVaultPullOnSignIn } from "./useVaultPullOnSignIn";

export type { BootstrapResult };

export interface DesktopAppProps {
  bootstrap: () => Promise<BootstrapResult>;
  /** Extra elements inside the theme beside the main tree: the window's own title bar. */
  platformChrome?: ReactNode;
  logoSymbol?: ThemedImage;
  logoWordmark?: ThemedImage;
}

/** The backend account dialog, bound to the auth store. */
function BackendAccountDialog() {
  const visible = useAuthStore((state) => state.dialogOpen);
  return <AuthDialog visible={visible} onClose={() => useAuthStore.getState().closeAuthDialog()} />;
}

function notifyActivity(): void {
  if (hasActivityBus()) getActivityBus().notify();
}

/** The main window's root: settings, query cache, theme, and the screen start-up decides. */
export function DesktopApp({ bootstrap, platformChrome, logoSymbol, logoWordmark }: DesktopAppProps) {
  usePersistSettings();
  const mode = useInboxStore((state) => state.themeMode);
  const variant = useInboxStore((state) => state.themeVariant);
  return (
    <QueryClientProvider client={getQueryClient()}>
      <div
        // Observes every press to tell the activity bus, never claiming it.
        onPointerDownCapture={notifyActivity}
        style={{ display: "flex", flex: 1, minHeight: 0, overflow: "hidden" }}
      >
        <ThemeProvider mode={mode} variant={variant}>
          <DesktopScreen bootstrap={bootstrap} logoSymbol={logoSymbol} logoWordmark={logoWordmark} />
          {platformChrome}
          <BackendAccountDialog />
          <TooltipOverlayHost />
        </ThemeProvider>
      </div>
    </QueryClientProvider>
  );
}

/** The vault's two flags as one comparable snapshot. */
const vaultSnapshot = (vault: ReturnType<typeof getDesktopVault>): string =>
  `${vault.hasLockedDeferred() ? "deferred" : "none"}-${vault.isUnlocked() ? "unlocked" : "locked"}`;

type ScreenProps = Omit<DesktopAppProps, "platformChrome">;

function DesktopScreen({ bootstrap, logoSymbol, logoWordmark }: ScreenProps) {
  const [result, setResult] = useState<BootstrapResult | null>(null);
  const accountCount = useInboxStore((state) => state.accounts.length);
  const authStatus = useAuthStore((state) => state.status);
  const sessionTokenMissing = useAuthStore((state) => state.sessionTokenMissing);
  const vault = useSyncExternalStore(
    (listener) => getDesktopVault().subscribe(listener),
    () => vaultSnapshot(getDesktopVault()),
  );
  const deviceAccountCount = useInboxStore(
    (state) => state.accounts.filter((entry) => entry.account.tokens.source !== "backend").length,
  );
  useDesktopBoot(bootstrap, setResult);
  useForegroundVaultPull();
  useVaultPullOnSignIn();

  const onAccountAdded = (account: StoredAccount, adapter: EmailAdapter | null) => {
    const store = useInboxStore.getState();
    const hadNoAccounts = store.accounts.length === 0;
    if (adapter === null) store.addCalendarOnlyAccount(account);
    else void store.setAdapter(account, adapter);
    setResult({ kind: "ready", entries: [{ kind: "ready", account, adapter }] });
    if (hadNoAccounts && adapter !== null) useAuthStore.getState().openFirstAccountPrompt();
    // A focus restored from the settings is never overwritten.
    if (adapter !== null && useInboxStore.getState().focusedMailboxId === null) {
      useInboxStore.getState().setFocusedMailboxId(null, account.id);
    }
  };

  const chosen = chooseDesktopScreen({
    result: result?.kind ?? null,
    accountCount,
    authStatus,
    sessionTokenMissing,
    vaultUnlocked: vault.endsWith("unlocked"),
    hasLockedDeferred: vault.startsWith("deferred"),
    // An empty screen would strand a signed-in user until the vault's prompt exists.
    vaultUnlockPromptAvailable: hasShellSlot("vaultUnlockPrompt"),
    deviceAccountCount,
  });
  // A store change (the start-up's accounts) renders at once and in one piece;
  // a new screen, the inbox above all, is drawn after it in slices instead, so
  // the first page's sync, begun with those accounts, sends and reads between them.
  const screen = useDeferredValue(chosen);
  // Keys reach dialogs on every screen, onboarding's included.
  const shortcuts = <ShortcutRoot />;
  const hooks = <ShellHooks site="desktop" />;
  if (screen === "loading") {
    return (
      <>
        {hooks}
        <DesktopLoading />
      </>
    );
  }
  if (screen === "vault-unlock") {
    return (
      <>
        {hooks}
        <ShellSlot name="vaultUnlockPrompt" logoSymbol={logoSymbol} logoWordmark={logoWordmark} />
      </>
    );
  }
  if (screen === "onboarding") {
    return (
      <>
        {hooks}
        {shortcuts}
        <Onboarding onAccountAdded={onAccountAdded} logoSymbol={logoSymbol} logoWordmark={logoWordmark} />
      </>
    );
  }
  return (
    <>
      {hooks}
      {shortcuts}
      <ShellSlot name="autoUpdate" />
      <InboxShell />
    </>
  );
}
