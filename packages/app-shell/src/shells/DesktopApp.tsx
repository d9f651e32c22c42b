import { QueryClientProvider } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { getQueryClient } from "@corvanta/database/readCache/queryClient";
import { TooltipOverlayHost } from "@corvanta/ui/components";
import { ThemeProvider } from "@corvanta/ui/theme";

import type { ThemedImage } from "../components";
import { usePersistSettings } from "../settings";
import { ShortcutRoot } from "../shortcuts";
import { getActivityBus, hasActivityBus } from "../startup/activityBus";
import type { BootstrapResult } from "../startup/bootstrapTypes";
import { useInboxStore } from "../stores/inboxStore";
import { Onboarding } from "../screens/Onboarding";
import { chooseDesktopScreen } from "./desktopScreen";
import { DesktopLoading } from "./DesktopLoading";
import { InboxShell } from "./InboxShell";
import { getDesktopSession, useDesktopSessionView } from "./desktopSession";
import { ShellHooks, ShellSlot } from "./shellSlots";
import { useDesktopBoot } from "./useDesktopBoot";
import { useForegroundVaultPull } from "./useForegroundVaultPull";

export type { BootstrapResult };

export interface DesktopAppProps {
  bootstrap: () => Promise<BootstrapResult>;
  /** Extra elements inside the theme beside the main tree: the window's own title bar. */
  platformChrome?: ReactNode;
  logoSymbol?: ThemedImage;
  logoWordmark?: ThemedImage;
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
          <ShellSlot name="authDialog" />
          <TooltipOverlayHost />
        </ThemeProvider>
      </div>
    </QueryClientProvider>
  );
}

type ScreenProps = Omit<DesktopAppProps, "platformChrome">;

function DesktopScreen({ bootstrap, logoSymbol, logoWordmark }: ScreenProps) {
  const [result, setResult] = useState<BootstrapResult | null>(null);
  const accountCount = useInboxStore((state) => state.accounts.length);
  const session = useDesktopSessionView();
  const deviceAccountCount = useInboxStore(
    (state) => state.accounts.filter((entry) => entry.account.tokens.source !== "backend").length,
  );
  useDesktopBoot(bootstrap, setResult);
  useForegroundVaultPull();

  const onAccountAdded = (account: StoredAccount, adapter: EmailAdapter | null) => {
    const store = useInboxStore.getState();
    const hadNoAccounts = store.accounts.length === 0;
    if (adapter === null) store.addCalendarOnlyAccount(account);
    else void store.setAdapter(account, adapter);
    setResult({ kind: "ready", entries: [{ kind: "ready", account, adapter }] });
    if (hadNoAccounts && adapter !== null) getDesktopSession().openFirstAccountPrompt();
    // A focus restored from the settings is never overwritten.
    if (adapter !== null && useInboxStore.getState().focusedMailboxId === null) {
      useInboxStore.getState().setFocusedMailboxId(null, account.id);
    }
  };

  const screen = chooseDesktopScreen({
    result: result?.kind ?? null,
    accountCount,
    authStatus: session.authStatus,
    sessionTokenMissing: session.sessionTokenMissing,
    vaultUnlocked: session.vaultUnlocked,
    hasLockedDeferred: session.hasLockedDeferred,
    deviceAccountCount,
  });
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
