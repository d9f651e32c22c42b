import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { mailStoreAccountMetadata } from "@corvanta/core/platform/tokenStore/accountMetadataStore";
import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { SqliteTokenStore } from "@corvanta/core/platform/tokenStore/sqliteTokenStore";
import { createDesktopFallbackSecretStorage } from "@corvanta/desktop-shared/platform/secrets/desktopFallbackStorage";
import {
  DesktopKeychainSecretStorage,
  newKeychainCache,
} from "@corvanta/desktop-shared/platform/secrets/desktopKeychainSecretStorage";
import { installHostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import type { DatabaseEvent } from "../events/databaseEvent";
import { registerDatabase, resetDatabase } from "../databaseSlot";
import { openMailStore } from "../openMailStore";
import { harnessPage } from "../testing/harnessPage";
import { mailStoreAccountRows } from "../mailStoreAccountRows";
import { AccountRepo } from "./accountRepo";

const hosts: HostHarness[] = [];
const stores: Database[] = [];
const roots: string[] = [];

/** The device in `root` started: the host, the secret chain over its credential store, the migrated mail store. */
async function startDevice(root?: string) {
  const folder = root ?? mkdtempSync(join(tmpdir(), "corvanta-accounts-"));
  if (!root) roots.push(folder);
  const host = new HostHarness({
    LOCALAPPDATA: folder,
    CORVANTA_HARNESS_CREDENTIAL_STORE: `file:${join(folder, "credentials.json")}`,
  });
  hosts.push(host);
  installHostTransport(host);
  const secrets = createDesktopFallbackSecretStorage({
    logTag: "windowsFallback",
    diagnosticTag: "windows-fallback",
    pathSeparator: "/",
    keychain: new DesktopKeychainSecretStorage(newKeychainCache()),
  }).getConsolidated();
  const db = await openMailStore({ page: harnessPage(host).page, secrets });
  stores.push(db);
  registerDatabase(db);
  registerAccountRowStore(mailStoreAccountRows);
  const tokens = new SqliteTokenStore({ metadata: mailStoreAccountMetadata, storage: secrets });
  return { folder, db, secrets, tokens };
}

async function stopDevices(): Promise<void> {
  await Promise.all(stores.splice(0).map((db) => db.close().catch(() => undefined)));
  await Promise.all(hosts.splice(0).map((host) => host.close()));
  resetDatabase();
}

afterEach(async () => {
  await stopDevices();
  for (const root of roots.splice(0)) rmSync(root, { recursive: true, force: true });
  vi.restoreAllMocks();
});

const imapAccount = (): StoredAccount => ({
  id: "acct-1",
  provider: "imap",
  email: "ada@example.org",
  displayName: "Ada",
  identities: [
    {
      id: "i1",
      accountId: "acct-1",
      email: "ada@example.org",
      displayName: "Ada L",
      isPrimary: true,
      signature: "--",
    },
    { id: "i2", accountId: "acct-1", email: "ada@work.example", displayName: "Ada", isPrimary: false },
  ],
  tokens: {
    accessToken: "",
    refreshToken: "",
    expiresAt: new Date("2031-05-06T07:08:09.000Z"),
    scope: "",
    tokenType: "Bearer",
  },
  session: null,
  imap: { host: "imap.example.org", port: 993, secure: true, user: "ada", pass: "imap-secret" },
  smtp: {
    host: "smtp.example.org",
    port: 587,
    secure: false,
    security: "starttls",
    user: "ada",
    pass: "smtp-secret",
  },
  senderName: "Ada Lovelace",
  color: "#ff00aa",
  davPass: "dav-secret",
});

describe("stored accounts in the mail store", () => {
  it("keeps no secret in the row, and loads the whole account after a restart", async () => {
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    const first = await startDevice();
    await first.tokens.save(imapAccount());

    const [raw] = await first.db.driver.query<Record<string, unknown>>("SELECT * FROM accounts");
    const rowText = JSON.stringify(raw);
    for (const secret of ["imap-secret", "smtp-secret", "dav-secret"]) expect(rowText).not.toContain(secret);
    expect(JSON.parse(raw?.imap_json as string)).toEqual({
      host: "imap.example.org",
      port: 993,
      secure: true,
      user: "ada",
    });
    expect(JSON.parse(raw?.tokens_meta_json as string)).toEqual({
      expiresAt: "2031-05-06T07:08:09.000Z",
      scope: "",
      tokenType: "Bearer",
    });
    expect(JSON.parse(raw?.settings_json as string)).toEqual({
      windowSize: 250,
      autoLoadRemoteImages: true,
      senderName: "Ada Lovelace",
      color: "#ff00aa",
    });
    expect(raw?.fastmail_json).toBeNull();

    await stopDevices();
    const second = await startDevice(first.folder);
    expect(await second.tokens.loadAll()).toEqual([imapAccount()]);
  });

  it("updates a row in place, keeping its first creation time, and announces it", async () => {
    const { db, tokens } = await startDevice();
    await tokens.save(imapAccount());
    const repo = new AccountRepo(db);
    const before = await repo.get("acct-1");
    if (!before) throw new Error("the saved row is missing");
    const events: DatabaseEvent[] = [];
    db.events.subscribe((event) => events.push(event));

    await repo.upsert({
      ...before,
      displayName: "Ada (work)",
      createdAt: before.createdAt + 10_000,
      updatedAt: before.updatedAt + 5,
    });
    const after = await repo.get("acct-1");
    expect(after).toEqual({ ...before, displayName: "Ada (work)", updatedAt: before.updatedAt + 5 });
    expect(events).toEqual([{ kind: "accounts", accountId: "acct-1", ids: ["acct-1"] }]);
    expect(await repo.get("nobody")).toBeNull();
  });

  it("removes an account with its secrets, its folder-index rows and everything that cascades", async () => {
    const { db, secrets, tokens } = await startDevice();
    await tokens.save(imapAccount());
    await tokens.save({ ...imapAccount(), id: "acct-2", identities: [] });
    for (const id of ["acct-1", "acct-2"]) {
      await db.driver.exec("INSERT INTO mailboxes (account_id, id, name) VALUES (?, 'inbox', 'Inbox')", [id]);
      await db.driver.exec(
        "INSERT INTO folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at) VALUES (?, 'inbox', 'm1', 1, 1)",
        [id],
      );
    }
    await tokens.remove("acct-1");

    const count = async (sql: string) => (await db.driver.query<{ n: number }>(sql))[0]?.n;
    expect(await count("SELECT COUNT(*) AS n FROM mailboxes WHERE account_id = 'acct-1'")).toBe(0);
    expect(await count("SELECT COUNT(*) AS n FROM folder_id_index WHERE account_id = 'acct-1'")).toBe(0);
    expect(await count("SELECT COUNT(*) AS n FROM mailboxes WHERE account_id = 'acct-2'")).toBe(1);
    expect(await secrets.get("acct-1:imapPass")).toBeNull();
    expect((await tokens.loadAll()).map((account) => account.id)).toEqual(["acct-2"]);

    await tokens.clear();
    expect(await count("SELECT COUNT(*) AS n FROM accounts")).toBe(0);
    expect(await secrets.get("acct-2:smtpPass")).toBeNull();
  });
});
