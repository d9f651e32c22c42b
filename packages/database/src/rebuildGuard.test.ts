import { readdirSync } from "node:fs";
import { join } from "node:path";

import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { DATABASE_ENCRYPTION_KEY_STORAGE_KEY } from "./encryptionKey";
import { Migrator } from "./migrator";
import type { Migration } from "./migrations/migration";
import { openMailStore } from "./openMailStore";
import { REGISTERED_MIGRATIONS } from "./registeredMigrations";
import { harnessPage, memorySecrets } from "./testing/harnessPage";
import { migrateTo, openKeyedStore, TEST_STORE_KEY } from "./testing/harnessStore";

let host: HostHarness;
let dataDir: string;

beforeEach(async () => {
  host = new HostHarness();
  dataDir = await harnessPage(host).page.call<string>("corvanta_data_path", { filename: "" });
});
afterEach(() => host.close());

const files = () => readdirSync(dataDir).sort();

const ACCOUNT = `INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at)
  VALUES ('a1', 'imap', 'me@example.org', 'Me', 1, 1)`;
const EMAIL = `INSERT INTO emails (account_id, id, thread_id, from_json, received_at, sent_at, last_synced_at)
  VALUES ('a1', 'e1', 't1', '{}', 1, 1, 1)`;

/** A current store holding an account, one message, its thread index row and `rows`. */
async function seedStore(rows: readonly string[]): Promise<void> {
  const db = await openKeyedStore(host);
  await migrateTo(db, 51);
  await db.exec(ACCOUNT);
  await db.exec(EMAIL);
  await db.exec(
    "INSERT INTO thread_search (account_id, thread_id, subject) VALUES ('a1', 't1', 'Quarterly report')",
  );
  for (const sql of rows) await db.exec(sql);
  await db.close();
}

/** The real migrations and one more that fails on the first `failures` runs (a full disk, say). */
function migratorFailingAtNext(failures = Infinity): Migrator {
  let left = failures;
  const failing: Migration = {
    version: REGISTERED_MIGRATIONS.length + 1,
    sql: "",
    up: async () => {
      if (left-- > 0) throw new Error("disk I/O error");
    },
  };
  return new Migrator([...REGISTERED_MIGRATIONS, failing]);
}

const openWith = (migrator: Migrator) =>
  openMailStore({
    page: harnessPage(host).page,
    secrets: memorySecrets({ [DATABASE_ENCRYPTION_KEY_STORAGE_KEY]: TEST_STORE_KEY }),
    migrator,
    now: () => 99,
  });

describe("a store that cannot be used is kept whole when it holds device-local data", () => {
  it.each([
    ["a snoozed message", "UPDATE emails SET snoozed_until = 5000", "snoozed_emails=1"],
    [
      "a permanent-delete tombstone",
      "INSERT INTO email_delete_tombstones VALUES ('a1', 'x', 1)",
      "email_delete_tombstones=1",
    ],
    [
      "a remote-content decision",
      "INSERT INTO sender_permissions VALUES ('a1', 'news@example.org', 'remote_content', 'allow', 1)",
      "sender_permissions=1",
    ],
    [
      "a template",
      "INSERT INTO email_templates (id, name, created_at, updated_at) VALUES ('tp', 'Thanks', 1, 1)",
      "email_templates=1",
    ],
    [
      "a tracked recipient",
      "INSERT INTO tracked_recipients VALUES ('ab12', 'you@example.org', 'You', 1)",
      "tracked_recipients=1",
    ],
    [
      "an event linked to a thread by hand",
      "INSERT INTO event_thread_links (account_id, event_id, thread_id, created_at) VALUES ('a1', 'ev', 't1', 1)",
      "manual_event_thread_links=1",
    ],
    [
      "an undo journal entry",
      "INSERT INTO mutation_journal VALUES ('j1', 'a1', 'move', '{}', 1, NULL, 1)",
      "mutation_journal=1",
    ],
    [
      "a queued vault write",
      "INSERT INTO vault_outbox (key, op, mutation_json, enqueued_at) VALUES ('settings:root', 'put', '{}', 1)",
      "vault_outbox=1",
    ],
  ])("with %s, the open fails naming it and nothing is copied or deleted", async (_, sql, entry) => {
    await seedStore([sql]);
    const before = files();
    await expect(openWith(migratorFailingAtNext())).rejects.toMatchObject({
      name: "UnsafePlaintextDatabaseRebuildError",
      message: `local-only SQLite work is pending: ${entry}`,
    });
    expect(files()).toEqual(before);
    // Once the cause is gone the same store opens with its rows.
    const db = await openWith(migratorFailingAtNext(0));
    expect(await db.driver.query("SELECT id FROM emails")).toEqual([{ id: "e1" }]);
    await db.close();
  });

  it("names every kind it found, queues first", async () => {
    await seedStore([
      "INSERT INTO outbox (account_id, draft_json, created_at) VALUES ('a1', '{}', 1)",
      "INSERT INTO outbox (account_id, draft_json, created_at) VALUES ('a1', '{}', 2)",
      "UPDATE emails SET snoozed_until = 5000",
      "INSERT INTO email_templates (id, name, created_at, updated_at) VALUES ('tp', 'Thanks', 1, 1)",
    ]);
    await expect(openWith(migratorFailingAtNext())).rejects.toThrow(
      "local-only SQLite work is pending: outbox=2, snoozed_emails=1, email_templates=1",
    );
  });
});

describe("a store that holds only what the providers send again", () => {
  it("is copied aside with its thread index and started afresh", async () => {
    await seedStore([
      "INSERT INTO event_thread_links (account_id, event_id, thread_id, source, created_at) VALUES ('a1', 'ev', 't1', 'invite', 1)",
    ]);
    const db = await openWith(migratorFailingAtNext(1));
    expect(await db.driver.query("SELECT COUNT(*) AS n FROM emails")).toEqual([{ n: 0 }]);
    await db.close();
    expect(files()).toContain("corvanta.db.broken-99");
    const { page } = harnessPage(host);
    const aside = await page.open(join(dataDir, "corvanta.db.broken-99"), { encryptionKey: TEST_STORE_KEY });
    expect(await aside.query("SELECT id FROM emails")).toEqual([{ id: "e1" }]);
    expect(
      await aside.query("SELECT thread_id FROM thread_search WHERE thread_search MATCH 'quarterly'"),
    ).toEqual([{ thread_id: "t1" }]);
  });
});
