import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { isCalendarOnlyForRouting } from "@corvanta/app-shell/startup/accountRouting";
import type { BootstrappedAccount, BootstrapResult } from "@corvanta/app-shell/startup/bootstrapTypes";
import type { Database } from "@corvanta/database/database";
import type { DatabaseDriver } from "@corvanta/database/drivers/types";

export interface DesktopShellBootstrapOptions {
  logPrefix: string;
  bootstrapWeb: (overrides: {
    openDatabase: () => Promise<Database>;
    openSearchDatabase: () => Promise<DatabaseDriver>;
  }) => Promise<BootstrapResult>;
  openDatabase: () => Promise<Database>;
  openSearchDatabase: () => Promise<DatabaseDriver>;
  hydrateReconciler: () => Promise<void>;
  scheduleForcedVaultSync: (logPrefix: string) => void;
  initEventReminders: () => void;
  initSenderAvatars: () => void | Promise<void>;
  startPlatformDiscovery?: () => void;
  loadStoredAccounts: () => Promise<StoredAccount[]>;
  prepareStoredAccounts?: (accounts: StoredAccount[]) => Promise<StoredAccount[]>;
  /** Unlocks the stored Proton accounts after the first paint; absent where Proton is not built. */
  scheduleDeferredProtonUnlock?: (accounts: readonly StoredAccount[]) => void;
  createAdapterFor: (account: StoredAccount) => Promise<EmailAdapter>;
  isAccountLockedError: (error: unknown) => boolean;
  warn: (message: string, error?: unknown) => void;
}

/** One stored account as this start shows it; null leaves it out (its adapter could not be built). */
async function entryFor(
  account: StoredAccount,
  options: DesktopShellBootstrapOptions,
): Promise<BootstrappedAccount | null> {
  if (isCalendarOnlyForRouting(account) || account.provider === "eds")
    return { kind: "ready", account, adapter: null };
  // Its OpenPGP unlock runs after the first paint.
  if (account.provider === "proton") return { kind: "locked", account, protonUnlocking: true };
  try {
    return { kind: "ready", account, adapter: await options.createAdapterFor(account) };
  } catch (error) {
    if (options.isAccountLockedError(error)) return { kind: "locked", account };
    options.warn(
      `${options.logPrefix} failed to construct adapter for ${account.provider} account ${account.id} (${account.email}):`,
      error,
    );
    return null;
  }
}

async function localEntries(
  options: DesktopShellBootstrapOptions,
): Promise<{ accounts: StoredAccount[]; entries: BootstrappedAccount[] }> {
  let accounts = await options.loadStoredAccounts();
  if (accounts.length > 0 && options.prepareStoredAccounts)
    accounts = await options.prepareStoredAccounts(accounts);
  const built = await Promise.all(accounts.map((account) => entryFor(account, options)));
  return { accounts, entries: built.filter((entry): entry is BootstrappedAccount => entry !== null) };
}

/**
 * The desktop pages' bootstrap: the shared services first, then this
 * device's stored accounts, each with its adapter. An account whose adapter
 * cannot be built is left out of this start; it can come back through the vault.
 */
export async function bootstrapDesktopShell(options: DesktopShellBootstrapOptions): Promise<BootstrapResult> {
  const result = await options.bootstrapWeb({
    openDatabase: options.openDatabase,
    openSearchDatabase: options.openSearchDatabase,
  });
  // Not awaited; a hydration that throws at once must not end the start either.
  void Promise.resolve()
    .then(options.hydrateReconciler)
    .catch((error: unknown) => options.warn(`${options.logPrefix} reconciler hydrate failed:`, error));
  options.scheduleForcedVaultSync(options.logPrefix);
  options.initEventReminders();
  // The avatars' caches are not needed for the accounts: both load at once,
  // and the start waits for the avatars before it answers.
  const avatars = startSenderAvatars(options);
  options.startPlatformDiscovery?.();
  if (result.kind !== "no-accounts") {
    await avatars;
    return result;
  }
  const [local] = await Promise.all([loadLocalEntries(options, result), avatars]);
  return local;
}

async function startSenderAvatars(options: DesktopShellBootstrapOptions): Promise<void> {
  try {
    await options.initSenderAvatars();
  } catch (error) {
    options.warn(`${options.logPrefix} initSenderAvatars failed (non-fatal):`, error);
  }
}

/** This device's accounts as entries; without any, or when they cannot be read, the shared result. */
async function loadLocalEntries(
  options: DesktopShellBootstrapOptions,
  shared: BootstrapResult,
): Promise<BootstrapResult> {
  try {
    const { accounts, entries } = await localEntries(options);
    if (entries.length === 0) return shared;
    const proton = accounts.filter((account) => account.provider === "proton");
    if (proton.length > 0) options.scheduleDeferredProtonUnlock?.(proton);
    return { kind: "ready", entries };
  } catch (error) {
    options.warn(
      `${options.logPrefix} local account load failed; falling back to vault-pull-only path:`,
      error,
    );
    return shared;
  }
}
