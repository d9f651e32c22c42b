import { makeCreateAdapterFor } from "../../packages/app-shell/src/lib/makeCreateAdapterFor";
import { connectImapAccount } from "../../packages/app-shell/src/screens/imap/connectImapAccount";
import type { ImapConnectSettings } from "../../packages/app-shell/src/screens/imap/imapFormRules";
import type { ImapLocalEmails, ImapSyncStateRepo } from "../../packages/core/src/adapters/imap";
import type { StoredAccount } from "../../packages/core/src/models/storedAccount";
import { registerSecretStorage } from "../../packages/core/src/platform/secretStorage/secretStorage";
import { getTokenStore } from "../../packages/core/src/platform/tokenStore/tokenStoreRegistry";
import { registerDatabase, resetDatabase } from "../../packages/database/src/databaseSlot";
import { registerDesktopSqlHost } from "../../packages/database/src/drivers/desktopSqlDriver";
import { openMailStore } from "../../packages/database/src/openMailStore";
import { installHostTransport, invoke } from "../../desktop-shared/src/platform/shell";
import { createDesktopTcpTransport } from "../../desktop-shared/src/platform/tcp";
import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import { registerWindowsTokenStore } from "../../apps/windows/src/platform/registrations/tokenStore";
import { getConsolidatedWindowsFallbackStorage } from "../../apps/windows/src/platform/secrets/windowsFallbackStorage";

// Logging in and listing the mailboxes touch neither repository.
const unusedSyncState = {} as ImapSyncStateRepo;
const unusedEmails = {} as ImapLocalEmails;

/**
 * Adds an IMAP account to a data folder the way the application's own form
 * does (log in, list the mailboxes, store it through the token store), over
 * the real host commands on the same data folder and Secret Service, so the
 * next start of the application finds it already stored.
 */
export async function storeImapAccount(
  dataRoot: string,
  env: Record<string, string>,
  settings: ImapConnectSettings,
): Promise<StoredAccount> {
  const host = new HostHarness({
    ...env,
    LOCALAPPDATA: dataRoot,
    CORVANTA_HARNESS_CREDENTIAL_STORE: "secret-service",
  });
  try {
    installHostTransport(host);
    registerDesktopSqlHost(invoke);
    registerSecretStorage(getConsolidatedWindowsFallbackStorage());
    registerWindowsTokenStore();
    const db = await openMailStore();
    registerDatabase(db);
    const outcome = await connectImapAccount(settings, undefined, {
      createAdapter: makeCreateAdapterFor({
        getTokenStore,
        supportedProviders: ["imap"],
        createTcpTransport: createDesktopTcpTransport,
        getImapSyncStateRepo: () => unusedSyncState,
        getEmailRepo: () => unusedEmails,
      }),
      tokenStore: getTokenStore,
      resolveLabel: async (email) => email,
      sessionToken: async () => null,
      reportFailure: async () => undefined,
    });
    if (!outcome.ok) throw new Error(`the account was not stored: ${outcome.message}`);
    await outcome.adapter.disconnect();
    await db.close();
    resetDatabase();
    return outcome.account;
  } finally {
    await host.close();
  }
}
