import { IMAPAdapter } from "@corvanta/core/adapters/imap";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { resetLogSink, setLogLevels, setLogSink } from "@corvanta/core/observability/logger";
import { createAdapterFor, registerCreateAdapterFor } from "@corvanta/core/platform/adapterFactory";
import { registerDeviceIdProvider } from "@corvanta/core/platform/backend/deviceId";
import { createDeviceIdProvider } from "@corvanta/core/platform/backend/deviceIdProvider";
import { secretSessionTokenService } from "@corvanta/core/platform/backend/secretSessionTokenService";
import { registerSessionTokenService } from "@corvanta/core/platform/backend/sessionToken";
import { registerSecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { registerSettingsService, type SettingsObject } from "@corvanta/core/platform/settingsService";
import { mailStoreAccountMetadata } from "@corvanta/core/platform/tokenStore/accountMetadataStore";
import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { getAccountVaultSync } from "@corvanta/core/platform/tokenStore/accountVaultSync";
import { SqliteTokenStore } from "@corvanta/core/platform/tokenStore/sqliteTokenStore";
import { registerTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { createVaultPushOnSave } from "@corvanta/core/platform/tokenStore/vaultPushOnSave";
import { SecretVaultKeychain } from "@corvanta/core/platform/vault/secretVaultKeychain";
import { initVaultCrypto } from "@corvanta/core/platform/vault/vaultCrypto";
import { registerVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";
import type { Database } from "@corvanta/database/database";
import { registerDatabase } from "@corvanta/database/databaseSlot";
import { mailStoreAccountRows } from "@corvanta/database/mailStoreAccountRows";
import { ImapSyncStateRepo } from "@corvanta/database/repositories/imapSyncStateRepo";
import { openTestMailStore } from "@corvanta/database/testing/mailStoreFixtures";
import { harnessSockets } from "@corvanta/desktop-shared/testing/harnessSockets";
import { startSecretDevice, type SecretDevice } from "@corvanta/desktop-shared/testing/secretDevice";

import { startSettingsPersistence } from "../../settings/settingsPersistence";
import { runFirstSyncAfterSignIn } from "../../shells/useVaultPullOnSignIn";
import { registerAccountRemovalWiring } from "../../startup/accountRemovalWiring";
import type { AccountSettingsPatch, VaultMergeChoice } from "../../stores/inbox/accountTypes";
import type { SwipeAction, SwipeSlot } from "../../stores/inbox/settingsTypes";
import { useAuthStore } from "../../stores/authStore";
import { inboxStoreInitialState, useInboxStore } from "../../stores/inboxStore";
import { registerVaultSync } from "../../vault/registerVaultSync";
import { pullAndApplyVault } from "../../vault/vaultApplyInit";
import { getVaultApplyDrops } from "../../vault/vaultApplyDrops";
import { forceSnapshotOnNextPull } from "../../vault/vaultPull";
import { flushVault } from "../../vault/vaultSession";

/** What the convergence test compares between devices. */
export interface DeviceReport {
  accounts: { id: string; email: string; displayName: string; signature: string; color: string }[];
  rows: { id: string; email: string; displayName: string }[];
  passwords: Record<string, string>;
  pendingRemote: string[];
  drops: { accountId: string; reason: string }[];
  accountOrder: string[];
  swipeLeftLong: string;
  themeMode: string;
}

export interface ImapPeer {
  host: string;
  port: number;
  password: string;
}

const store = () => useInboxStore.getState();

/**
 * One device of the convergence test, in a process of its own: its own harness, data folder, credential
 * file, settings and page modules, signed in to the shared fake backend, with real IMAP adapters.
 */
export class DeviceAgent {
  private settings: SettingsObject = {};
  private readonly lines: string[] = [];

  private constructor(
    private readonly device: SecretDevice,
    private readonly db: Database,
    private readonly tokenStore: SqliteTokenStore,
    private readonly peer: ImapPeer,
  ) {}

  static async start(peer: ImapPeer, extraCa: string): Promise<DeviceAgent> {
    const device = await startSecretDevice({ CORVANTA_HARNESS_EXTRA_CA: extraCa });
    registerSecretStorage(device.secrets);
    registerSessionTokenService(secretSessionTokenService);
    initVaultCrypto(createWebCryptoPlatform());
    const ids = new Map<string, string>();
    registerDeviceIdProvider(
      createDeviceIdProvider({
        getItem: (key) => ids.get(key) ?? null,
        setItem: (key, value) => void ids.set(key, value),
      }),
    );
    const db = (await openTestMailStore(device.host)).db;
    registerDatabase(db);
    registerAccountRowStore(mailStoreAccountRows);
    const tokenStore = new SqliteTokenStore({
      metadata: mailStoreAccountMetadata,
      storage: device.secrets,
      onSave: createVaultPushOnSave(getAccountVaultSync),
    });
    registerTokenStore(tokenStore);
    registerVaultKeychain(new SecretVaultKeychain(device.secrets));
    const agent = new DeviceAgent(device, db, tokenStore, peer);
    registerSettingsService({
      loadSettings: async () => agent.settings,
      saveSettings: async (next) => void (agent.settings = next),
    });
    const transport = harnessSockets(device.host);
    registerCreateAdapterFor(async (account) => {
      if (!account.imap) throw new Error(`no IMAP settings for ${account.id}`);
      return new IMAPAdapter({
        ...account.imap,
        accountId: account.id,
        accountName: account.displayName,
        createTransport: transport,
        syncStateRepo: new ImapSyncStateRepo(db.driver),
        emailRepo: db.emails,
      });
    });
    registerVaultSync();
    registerAccountRemovalWiring();
    await startSettingsPersistence({ restoreFocusedMailbox: false });
    store().setBootstrapComplete(true);
    setLogLevels({ "*": "info" });
    setLogSink((level, namespace, message) => void agent.lines.push(`${level} ${namespace}: ${message}`));
    return agent;
  }

  /** Signs in and runs the first sync as the desktop shell does; a merge prompt gets `choice`. */
  async signIn(email: string, password: string, choice: VaultMergeChoice = "merge"): Promise<boolean> {
    let asked = false;
    const answer = useInboxStore.subscribe((state) => {
      if (!state.vaultMergePrompt) return;
      asked = true;
      queueMicrotask(() => store().resolveVaultMerge(choice));
    });
    try {
      const result = await useAuthStore.getState().signIn(email, password);
      if (!result.ok) throw new Error(`sign-in failed: ${result.error}`);
      await runFirstSyncAfterSignIn();
    } finally {
      answer();
    }
    return asked;
  }

  /** Signs out and leaves the device as a fresh install: no account, no settings. */
  async signOut(): Promise<void> {
    await useAuthStore.getState().signOut();
    await this.tokenStore.clear();
    for (const row of await mailStoreAccountRows.listAll()) await mailStoreAccountRows.delete(row.id);
    useInboxStore.setState(inboxStoreInitialState, true);
    store().setBootstrapComplete(true);
  }

  imapAccount(id: string, user: string): StoredAccount {
    const server = {
      host: this.peer.host,
      port: this.peer.port,
      secure: true,
      user,
      pass: this.peer.password,
    };
    return {
      id,
      provider: "imap",
      email: `${user}@example.org`,
      displayName: user,
      identities: [],
      tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
      session: null,
      imap: server,
      smtp: { ...server, port: this.peer.port },
    };
  }

  /** An account added on this device: saved (which sends it to the vault) and connected. */
  async addImapAccount(id: string, user: string, options: { push?: boolean } = {}): Promise<void> {
    const account = this.imapAccount(id, user);
    await this.tokenStore.save(account, { suppressVaultPush: options.push === false });
    await store().addAccount(account, await createAdapterFor(account));
  }

  async mailboxNames(id: string): Promise<string[]> {
    const adapter = store().accounts.find((entry) => entry.account.id === id)?.adapter;
    if (!adapter) throw new Error(`${id} has no adapter`);
    return (await adapter.getMailboxes()).map((mailbox) => mailbox.name).sort();
  }

  edit = (id: string, patch: AccountSettingsPatch) => store().updateAccountSettings(id, patch);
  remove = (id: string) => store().removeAccount(id);
  pull = () => pullAndApplyVault();
  flush = () => flushVault();

  async pullSnapshot(): Promise<void> {
    forceSnapshotOnNextPull();
    await pullAndApplyVault();
  }

  async approve(id: string): Promise<void> {
    store().markRemoteAccountApproved(id);
    store().acceptPendingRemoteAccount(id);
    await this.pullSnapshot();
  }

  decline = (id: string) => store().declinePendingRemoteAccount(id);

  setSettings(settings: {
    accountOrder?: string[];
    swipeLeftLong?: SwipeAction;
    themeMode?: "light" | "dark";
  }): void {
    if (settings.accountOrder) store().setAccountOrder(settings.accountOrder);
    if (settings.swipeLeftLong)
      store().setSwipeConfig("leftLong" satisfies SwipeSlot, settings.swipeLeftLong);
    if (settings.themeMode) store().setThemeMode(settings.themeMode);
  }

  async report(): Promise<DeviceReport> {
    const state = store();
    const rows = await mailStoreAccountRows.listAll();
    const passwords: Record<string, string> = {};
    for (const account of await this.tokenStore.loadAll()) passwords[account.id] = account.imap?.pass ?? "";
    return {
      accounts: state.accounts
        .map(({ account }) => ({
          id: account.id,
          email: account.email,
          displayName: account.displayName,
          signature: account.signature ?? "",
          color: account.color ?? "",
        }))
        .sort((a, b) => a.id.localeCompare(b.id)),
      rows: rows
        .map((row) => ({ id: row.id, email: row.email, displayName: row.displayName }))
        .sort((a, b) => a.id.localeCompare(b.id)),
      passwords,
      pendingRemote: state.pendingRemoteAccountAdds.map(
        (entry) => `${entry.accountId}:${entry.originDeviceLabel}`,
      ),
      drops: getVaultApplyDrops().map(({ accountId, reason }) => ({ accountId, reason })),
      accountOrder: [...state.accountOrder],
      swipeLeftLong: state.swipeConfig.leftLong,
      themeMode: state.themeMode,
    };
  }

  /** Where `secret` appears outside the credential store: every table of the mail store and the log. */
  async placesHolding(secret: string): Promise<string[]> {
    const found: string[] = [];
    const tables = await this.db.driver.query<{ name: string }>(
      "SELECT name FROM sqlite_master WHERE type = 'table'",
    );
    for (const { name } of tables) {
      const rows = await this.db.driver.query<Record<string, unknown>>(`SELECT * FROM "${name}"`);
      if (JSON.stringify(rows).includes(secret)) found.push(name);
    }
    if (this.lines.some((line) => line.includes(secret))) found.push("log");
    return found;
  }

  /** This device's log lines from `from` on, to explain a failure. */
  logLines = (from = 0): string[] => this.lines.slice(from);

  async close(): Promise<void> {
    resetLogSink();
    await this.device.close();
  }
}
