import { readFileSync } from "node:fs";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { IMAPAdapter } from "@corvanta/core/adapters/imap";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import {
  registerSecretStorage,
  type SecretStorage,
} from "@corvanta/core/platform/secretStorage/secretStorage";
import { registerSettingsService, type SettingsObject } from "@corvanta/core/platform/settingsService";
import { mailStoreAccountMetadata } from "@corvanta/core/platform/tokenStore/accountMetadataStore";
import {
  registerAccountPersister,
  writeAccountRow,
} from "@corvanta/core/platform/tokenStore/accountPersister";
import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { ACCOUNT_SECRET_SUFFIXES, secretKey } from "@corvanta/core/platform/tokenStore/accountSecretNames";
import { SqliteTokenStore } from "@corvanta/core/platform/tokenStore/sqliteTokenStore";
import { getTokenStore, registerTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { nullPowerEvents } from "@corvanta/core/platform/powerEvents";
import { securePasswordName } from "@corvanta/core/sync/outbox/secureSend";
import { SyncEngine } from "@corvanta/core/sync/syncEngine";
import type { Database } from "@corvanta/database/database";
import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import type { DatabaseDriver } from "@corvanta/database/drivers/types";
import { mailStoreAccountRows } from "@corvanta/database/mailStoreAccountRows";
import { openMailStore } from "@corvanta/database/openMailStore";
import { ImapSyncStateRepo } from "@corvanta/database/repositories/imapSyncStateRepo";
import { registerSearchCleanupRepoProvider } from "@corvanta/database/search/searchEngine";
import { SearchRepo } from "@corvanta/database/search/searchRepo";
import { ThreadSearchRepo } from "@corvanta/database/search/threadSearchRepo";
import { harnessPage } from "@corvanta/database/testing/harnessPage";
import { envelope, openTestSearchStore } from "@corvanta/database/testing/searchStore";
import { harnessSockets } from "@corvanta/desktop-shared/testing/harnessSockets";
import type { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { type DovecotPeer, makeTestPki, startDovecot } from "@corvanta/desktop-shared/testing/loopbackPeers";
import { type SecretDevice, startSecretDevice } from "@corvanta/desktop-shared/testing/secretDevice";

import { registerAdapterRegistry } from "../../../startup/adapterRegistry";
import { registerSyncEngine } from "../../../startup/syncEngineRegistry";
import { useAuthStore } from "../../authStore";
import { inboxStoreInitialState, useInboxStore } from "../../inboxStore";
import { registerVaultAccountDeletes, resetVaultAccountDeletes } from "./vaultAccountDeletes";
import { wipeAllLocalAccountData } from "./wipeAllLocalAccountData";

const pid = process.pid;
const ids = { gone: `gone-${pid}`, kept: `kept-${pid}` };
const users = { gone: `gone${pid}`, kept: `kept${pid}` };
const SHARED_BLOB = "5".repeat(64);
const OWN_BLOB = "6".repeat(64);

let device: SecretDevice;
let host: HostHarness;
let dovecot: DovecotPeer;
let db: Database;
let search: { driver: DatabaseDriver; repo: SearchRepo };
let secrets: SecretStorage;
let settings: SettingsObject = {};
const adapters: IMAPAdapter[] = [];
const store = () => useInboxStore.getState();

const messageWithAttachment = (user: string, subject: string) =>
  [
    "From: Sender <sender@example.org>",
    `To: ${user}@example.org`,
    `Subject: ${subject}`,
    "Date: Tue, 15 Dec 2026 10:00:00 +0000",
    `Message-ID: <${subject.replace(/\W/g, "")}-${Math.random()}@example.org>`,
    "MIME-Version: 1.0",
    'Content-Type: multipart/mixed; boundary="b1"',
    "",
    "--b1",
    "Content-Type: text/plain; charset=utf-8",
    "",
    `Body of ${subject}`,
    "--b1",
    'Content-Type: application/pdf; name="report.pdf"',
    'Content-Disposition: attachment; filename="report.pdf"',
    "Content-Transfer-Encoding: base64",
    "",
    Buffer.from("%PDF-1.4 tiny").toString("base64"),
    "--b1--",
    "",
  ].join("\r\n");

function storedAccount(
  id: string,
  user: string,
  provider: StoredAccount["provider"] = "imap",
): StoredAccount {
  return {
    id,
    provider,
    email: `${user}@example.org`,
    displayName: user,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
    session: null,
    imap: {
      host: "localhost",
      port: dovecot.imapsPort ?? dovecot.port,
      secure: true,
      user,
      pass: `pw-${user}`,
    },
  };
}

function adapterFor(id: string, user: string): IMAPAdapter {
  const adapter = new IMAPAdapter({
    host: "localhost",
    port: dovecot.imapsPort ?? dovecot.port,
    secure: true,
    user,
    pass: "pass",
    accountId: id,
    accountName: user,
    createTransport: harnessSockets(host),
    syncStateRepo: new ImapSyncStateRepo(db.driver),
    emailRepo: db.emails,
  });
  adapters.push(adapter);
  return adapter;
}

/** "file.table.column" of every value in either file that holds `text`. */
async function placesHolding(text: string): Promise<string[]> {
  const found: string[] = [];
  for (const [file, driver] of [
    ["mail", db.driver],
    ["search", search.driver],
  ] as const) {
    const tables = await driver.query<{ name: string; sql: string | null }>(
      "SELECT name, sql FROM sqlite_master WHERE type = 'table'",
    );
    const virtual = tables.filter((t) => /^CREATE VIRTUAL/i.test(t.sql ?? "")).map((t) => t.name);
    // Full-text shadow tables hold segments that keep deleted terms until a merge; their owner is checked.
    const checked = tables.filter((t) => !virtual.some((v) => t.name.startsWith(`${v}_`)));
    for (const { name } of checked) {
      const columns = await driver.query<{ name: string }>(`SELECT name FROM pragma_table_info('${name}')`);
      for (const column of columns) {
        const [row] = await driver.query<{ n: number }>(
          `SELECT count(*) AS n FROM "${name}" WHERE instr(CAST("${column.name}" AS TEXT), ?) > 0`,
          [text],
        );
        if (Number(row?.n) > 0) found.push(`${file}.${name}.${column.name}`);
      }
    }
  }
  return found;
}

/** Rows outside the cascades a user's history leaves: tombstones, links, reminders, rules, the undo journal. */
async function addHistoryRows(accountId: string, outboxId: number): Promise<void> {
  const statements: [string, unknown[]][] = [
    ["INSERT INTO email_delete_tombstones(account_id, email_id, created_at) VALUES (?, 'x', 1)", [accountId]],
    [
      "INSERT INTO event_thread_links(account_id, event_id, thread_id, created_at) VALUES (?, 'e1', 't1', 1)",
      [accountId],
    ],
    [
      `INSERT INTO scheduled_reminders(account_id, event_id, occurrence_start_ms, reminder_key, fire_at_ms,
         native_id, payload_hash, scheduled_at_ms) VALUES (?, 'e1', 1, 'k', 2, 'n', 'h', 1)`,
      [accountId],
    ],
    [
      `INSERT INTO notification_rules(account_id, template_id, tone_id, updated_at_ms) VALUES (?, 'all', 'default', 1)`,
      [accountId],
    ],
    [
      `INSERT INTO mutation_journal(id, account_id, kind, undo_snapshot, outbox_id, created_at_ms)
         VALUES (?, ?, 'send', '{}', ?, 1)`,
      [`j-${accountId}`, accountId, outboxId],
    ],
    [
      `INSERT INTO mail_rules(id, name, scope_account_id, conditions, actions, created_at, updated_at)
         VALUES (?, 'rule', ?, '[]', '[]', 1, 1)`,
      [`r-${accountId}`, accountId],
    ],
  ];
  for (const [sql, params] of statements) await db.driver.exec(sql, params as never);
}

/** Bodies, attachment rows over blobs, search and thread documents, a secure-send outbox row. */
async function addLocalData(accountId: string, ownBlob: string | null): Promise<string[]> {
  const rows = await db.emails.listByMailbox(accountId, "INBOX", { limit: 10 });
  const [first] = rows;
  if (!first) throw new Error(`no mail for ${accountId}`);
  for (const row of rows) await db.bodies.upsert(accountId, row.id, `Body ${row.subject}`, "");
  const attachment = (id: string, blobRef: string) => ({
    accountId,
    emailId: first.id,
    id,
    filename: `${id}.pdf`,
    contentType: "application/pdf",
    size: 13,
    inline: false,
    contentId: null,
    blobRef,
  });
  await db.attachments.setForEmail(accountId, first.id, [
    attachment("shared", SHARED_BLOB),
    ...(ownBlob ? [attachment("own", ownBlob)] : []),
  ]);
  await search.repo.insertMessages(
    rows.map((row) => ({
      ...envelope({ accountId, emailId: row.id, threadId: row.threadId, subject: row.subject }),
      bodyText: `Body ${row.subject}`,
    })),
  );
  await search.repo.setIndexState({
    accountId,
    lastIndexedReceivedAt: 1,
    lastIndexedEmailId: first.id,
    envelopesPassComplete: true,
    bodiesPassComplete: false,
    updatedAt: 1,
  });
  await new ThreadSearchRepo(db.driver).upsertThread({
    accountId,
    threadId: first.threadId,
    subject: first.subject,
    fromAddrs: "sender@example.org",
    toAddrs: "",
    snippet: "",
    body: "Body",
  });
  const messageId = `<secure-${accountId}@example.org>`;
  await secrets.set(securePasswordName(messageId), `secret-of-${accountId}`);
  const outboxId = await db.outbox.enqueue({
    accountId,
    draft: { messageId, to: ["x@example.org"], subject: "s", body: "b", secureSendIntended: true },
  });
  await addHistoryRows(accountId, outboxId);
  return [securePasswordName(messageId)];
}

let outboxSecrets: Record<string, string[]> = {};

beforeAll(async () => {
  const pki = makeTestPki();
  device = await startSecretDevice({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  ({ host, secrets } = device);
  dovecot = await startDovecot(pki, { imaps: true });
  for (const user of [users.gone, users.kept]) {
    dovecot.deliver(user, messageWithAttachment(user, `Report for ${user}`));
    dovecot.deliver(user, messageWithAttachment(user, `Notes for ${user}`));
  }
  registerSecretStorage(secrets);
  db = await openMailStore({ page: harnessPage(host).page, secrets });
  registerDatabase(db);
  registerAccountRowStore(mailStoreAccountRows);
  registerAccountPersister((account) => writeAccountRow(mailStoreAccountRows, account));
  registerTokenStore(new SqliteTokenStore({ metadata: mailStoreAccountMetadata, storage: secrets }));
  const opened = await openTestSearchStore(host);
  search = { driver: opened.driver, repo: new SearchRepo(opened.driver) };
  registerSearchCleanupRepoProvider(async () => search.repo);
  registerSettingsService({
    loadSettings: async () => settings,
    saveSettings: async (next) => void (settings = next),
  });
  registerAdapterRegistry(
    () => undefined,
    () => undefined,
  );
  const adapterOf = (accountId: string) =>
    store().accounts.find((entry) => entry.account.id === accountId)?.adapter ?? null;
  registerSyncEngine(
    new SyncEngine({
      db,
      resolver: adapterOf,
      bodyHydrator: { enqueue: () => undefined, prioritize: () => undefined },
      powerEvents: nullPowerEvents,
    }),
  );
  useInboxStore.setState(inboxStoreInitialState, true);
  useAuthStore.setState({ status: "signed-out" });

  for (const key of ["gone", "kept"] as const) {
    const account = storedAccount(ids[key], users[key]);
    await getTokenStore().save(account);
    await store().addAccount(account, adapterFor(ids[key], users[key]));
  }
  await vi.waitFor(
    async () => {
      expect(await db.emails.countForAccount(ids.gone)).toBe(2);
      expect(await db.emails.countForAccount(ids.kept)).toBe(2);
    },
    { timeout: 20_000, interval: 100 },
  );
  await db.blobs.putInline(SHARED_BLOB, "application/pdf", new Uint8Array([1, 2, 3]));
  await db.blobs.putInline(OWN_BLOB, "application/pdf", new Uint8Array([4, 5, 6]));
  outboxSecrets = {
    gone: await addLocalData(ids.gone, OWN_BLOB),
    kept: await addLocalData(ids.kept, null),
  };
}, 120_000);

afterAll(async () => {
  resetVaultAccountDeletes();
  registerSearchCleanupRepoProvider(null);
  await Promise.all(adapters.map((adapter) => adapter.disconnect().catch(() => undefined)));
  await db?.close().catch(() => undefined);
  resetDatabase();
  await dovecot?.stop();
  await device?.close();
});

describe("removing an account over the real stores", () => {
  it("leaves no row, blob or secret of the removed account in either file, and the other account whole", async () => {
    // The fixture reaches every kind of place first, or the scan below proves nothing.
    expect(await placesHolding(ids.gone)).toEqual(
      expect.arrayContaining([
        "mail.accounts.id",
        "mail.emails.account_id",
        "mail.attachments.account_id",
        "mail.thread_search.account_id",
        "mail.outbox.account_id",
        "mail.mutation_journal.account_id",
        "mail.mail_rules.scope_account_id",
        "search.message_meta.account_id",
        "search.search_index_state.account_id",
      ]),
    );
    const keptBefore = await placesHolding(ids.kept);
    const deleteOnVault = vi.fn(async () => undefined);
    registerVaultAccountDeletes({ deleteAccountOnVault: deleteOnVault, pushAccountDelete: deleteOnVault });

    await store().removeAccount(ids.gone);

    expect(store().accounts.map((entry) => entry.account.id)).toEqual([ids.kept]);
    expect(store().toasts.map((toast) => [toast.kind, toast.message])).toEqual([
      ["success", `Removed ${users.gone}@example.org`],
    ]);
    // Signed out of the backend there is no vault to delete from or queue for.
    expect(deleteOnVault).not.toHaveBeenCalled();
    expect(await placesHolding(ids.gone)).toEqual([]);
    expect(await placesHolding(ids.kept)).toEqual(keptBefore);
    expect(await db.blobs.get(SHARED_BLOB)).not.toBeNull();
    expect(await db.blobs.get(OWN_BLOB)).toBeNull();

    for (const suffix of ACCOUNT_SECRET_SUFFIXES)
      expect(await secrets.get(secretKey(ids.gone, suffix))).toBeNull();
    for (const name of outboxSecrets.gone ?? []) expect(await secrets.get(name)).toBeNull();
    for (const name of outboxSecrets.kept ?? [])
      expect(await secrets.get(name)).toBe(`secret-of-${ids.kept}`);
    expect(await secrets.get(secretKey(ids.kept, "imapPass"))).toBe(`pw-${users.kept}`);
    expect(readFileSync(join(device.root, "credentials.json"), "utf8")).not.toContain(ids.gone);
  });

  it("records the device-only gate while signed in, and keeps it off the vault", async () => {
    const account = storedAccount(`device-${pid}`, `device${pid}`);
    await writeAccountRow(mailStoreAccountRows, account);
    store().addLockedAccount(account);
    useAuthStore.setState({ status: "signed-in" });
    const deleteOnVault = vi.fn(async () => undefined);
    registerVaultAccountDeletes({ deleteAccountOnVault: deleteOnVault, pushAccountDelete: deleteOnVault });
    try {
      await store().removeAccountFromDeviceOnly(account.id);
    } finally {
      useAuthStore.setState({ status: "signed-out" });
    }
    expect([...store().deviceOnlyDeletedAccountIds]).toEqual([account.id]);
    expect(deleteOnVault).not.toHaveBeenCalled();
    expect(store().toasts[0]?.message).toBe(`Signed out of ${account.email} on this device`);
    expect(await db.accounts.get(account.id)).toBeNull();
  });

  it("finds a remote deletion by address, and shows nothing for its repeat", async () => {
    const account = storedAccount(`local-${pid}`, `remote${pid}`);
    await writeAccountRow(mailStoreAccountRows, account);
    store().addLockedAccount(account);
    const identity = { provider: "imap", email: account.email.toUpperCase() };

    store().applyRemoteAccountDeletion(`vault-${pid}`, identity);
    const shown = store().toasts[0];
    expect(shown?.message).toBe(`Removed ${account.email} from another device`);
    await vi.waitFor(async () => expect(await db.accounts.get(account.id)).toBeNull());

    store().applyRemoteAccountDeletion(`vault-${pid}`, identity);
    expect(store().toasts[0]).toBe(shown);
  });

  it("signs out: every account's local data goes, the theme and bootstrapComplete stay", async () => {
    settings = { deviceOnlyDeletedAccountIds: ["x"], pendingLocalAccountDeletes: ["y"], themeMode: "dark" };
    useInboxStore.setState({ themeMode: "dark", bootstrapComplete: true });

    store().resetForSignOut();
    await wipeAllLocalAccountData();

    expect(store().accounts).toEqual([]);
    expect(store().deviceOnlyDeletedAccountIds.size).toBe(0);
    expect(store().themeMode).toBe("dark");
    expect(store().bootstrapComplete).toBe(true);
    expect(settings).toMatchObject({
      deviceOnlyDeletedAccountIds: [],
      pendingLocalAccountDeletes: [],
      themeMode: "dark",
    });
    expect(await db.accounts.listAll()).toEqual([]);
    expect(await placesHolding(ids.kept)).toEqual([]);
    expect(await db.blobs.get(SHARED_BLOB)).toBeNull();
  });
});
