import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { resetLogSink, setLogLevels, setLogSink } from "@corvanta/core/observability/logger";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { DesktopSqlDriver } from "../drivers/desktopSqlDriver";
import { Migrator } from "../migrator";
import type { Migration } from "./migration";
import { REGISTERED_MIGRATIONS } from "../registeredMigrations";
import { migrateTo, openKeyedStore } from "../testing/harnessStore";
import { schemaSnapshot, type SchemaSnapshot } from "../testing/schemaSnapshot";

let host: HostHarness;
let freshSchema: SchemaSnapshot;
let stores = 0;
const logged: string[] = [];

beforeAll(async () => {
  host = new HostHarness();
  const fresh = await openKeyedStore(host, "fresh.db");
  await new Migrator().run(fresh);
  freshSchema = await schemaSnapshot(fresh);
});
afterAll(() => host.close());
beforeEach(() => {
  logged.length = 0;
  setLogLevels({ "corvanta.db.migrations": "info" });
  setLogSink((level, ns, message) => logged.push(`${level} ${ns} ${message}`));
});
afterEach(() => {
  resetLogSink();
  setLogLevels({});
});

/** A new store file of its own for each test, on the one shared host. */
const newStore = () => openKeyedStore(host, `store-${++stores}.db`);
const versions = async (db: DesktopSqlDriver) =>
  (await db.query<{ version: number }>("SELECT version FROM schema_version ORDER BY version")).map(
    (r) => r.version,
  );
const applied = () =>
  logged.filter((l) => l.includes("applying migration")).map((l) => Number(l.split(" ").pop()));
const ALL_VERSIONS = REGISTERED_MIGRATIONS.map((m) => m.version);

const ACCOUNT = (id: string, provider: string) =>
  `INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at)
   VALUES ('${id}', '${provider}', '${id}@example.org', '${id}', 1, 1)`;
const EMAIL = (account: string, id: string, hydrated: 0 | 1) =>
  `INSERT INTO emails (account_id, id, thread_id, from_json, received_at, sent_at, last_synced_at, body_hydrated)
   VALUES ('${account}', '${id}', 't', '{}', 1, 1, 1, ${hydrated})`;

describe("upgrading", () => {
  it.each([1, 5, 14, 29, 35, 42, 45, 50, 52, 54])(
    "a store at version %i gets the rest and the same schema as a new store, keeping its rows",
    async (from) => {
      const db = await newStore();
      await migrateTo(db, from);
      await db.exec(ACCOUNT("a1", "imap"));
      await db.exec(EMAIL("a1", "e1", 0));
      logged.length = 0;
      await new Migrator().run(db);
      expect(applied()).toEqual(ALL_VERSIONS.filter((v) => v > from));
      expect(await versions(db)).toEqual(ALL_VERSIONS);
      expect(await schemaSnapshot(db)).toEqual(freshSchema);
      expect(await db.query("SELECT id, reply_later, pinned, notability FROM emails")).toEqual([
        { id: "e1", reply_later: 0, pinned: 0, notability: null },
      ]);
    },
  );

  it("a store missing one version in the middle gets exactly that one", async () => {
    const db = await newStore();
    await new Migrator().run(db);
    await db.exec("DELETE FROM schema_version WHERE version = 36");
    logged.length = 0;
    await new Migrator().run(db);
    expect(applied()).toEqual([36]);
    expect(await versions(db)).toEqual(ALL_VERSIONS);
    expect(await schemaSnapshot(db)).toEqual(freshSchema);
  });

  it("a current store runs nothing", async () => {
    const db = await newStore();
    await new Migrator().run(db);
    logged.length = 0;
    await new Migrator().run(db);
    expect(applied()).toEqual([]);
  });
});

describe("a change still pending across an upgrade", () => {
  it("55 keeps the flag, snooze and latch its whole rows held, and they still go with their journal row", async () => {
    const db = await newStore();
    await migrateTo(db, 54);
    await db.exec(ACCOUNT("a1", "imap"));
    await db.exec(
      `INSERT INTO pending_actions (id, account_id, op, payload_json, created_at) VALUES (1, 'a1', 'mark_read', '{}', 1)`,
    );
    await db.exec(
      `INSERT INTO mutation_journal (id, account_id, kind, undo_snapshot, pending_action_id, created_at_ms)
       VALUES ('j1', 'a1', 'mark_read', '{"rowSnapshots":[],"heldEmailRows":true}', 1, 1)`,
    );
    await db.exec(
      `INSERT INTO mutation_journal_email_rows (journal_id, seq, account_id, id, thread_id, subject, is_read, snoozed_until, local_intent_id)
       VALUES ('j1', 0, 'a1', 'INBOX' || char(0) || '7', 't', 'Hello', 1, NULL, NULL),
              ('j1', 1, 'a1', 'INBOX' || char(0) || '9', 't', 'Later', 0, 5000, 'j0')`,
    );
    await new Migrator().run(db);
    expect(await db.query("SELECT * FROM mutation_journal_read_flags ORDER BY seq")).toEqual([
      {
        journal_id: "j1",
        seq: 0,
        account_id: "a1",
        id: "INBOX\u00007",
        is_read: 1,
        snoozed_until: null,
        local_intent_id: null,
      },
      {
        journal_id: "j1",
        seq: 1,
        account_id: "a1",
        id: "INBOX\u00009",
        is_read: 0,
        snoozed_until: 5000,
        local_intent_id: "j0",
      },
    ]);
    await db.exec("DELETE FROM mutation_journal WHERE id = 'j1'");
    expect(await db.query("SELECT COUNT(*) AS n FROM mutation_journal_read_flags")).toEqual([{ n: 0 }]);
  });
});

describe("migrations that tolerate what an older build already made", () => {
  const firstFormOfMobileDrafts: Migration = {
    version: 14,
    sql: `CREATE TABLE mobile_drafts (
            account_id TEXT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
            to_json TEXT NOT NULL DEFAULT '[]',
            cc_json TEXT NOT NULL DEFAULT '[]',
            subject TEXT NOT NULL DEFAULT '',
            body TEXT NOT NULL DEFAULT '',
            updated_at INTEGER NOT NULL
          );`,
  };

  it("36 adds the draft columns a first-form table lacks", async () => {
    const db = await newStore();
    await new Migrator([...REGISTERED_MIGRATIONS.filter((m) => m.version < 14), firstFormOfMobileDrafts]).run(
      db,
    );
    await db.exec(ACCOUNT("a1", "imap"));
    await db.exec("INSERT INTO mobile_drafts (account_id, updated_at) VALUES ('a1', 1)");
    await new Migrator().run(db);
    expect(await db.query("SELECT bcc_json, attachments_json FROM mobile_drafts")).toEqual([
      { bcc_json: "[]", attachments_json: "[]" },
    ]);
  });

  it.each([
    [
      34,
      `CREATE TABLE folder_id_index (account_id TEXT NOT NULL, mailbox_id TEXT NOT NULL, email_id TEXT NOT NULL,
         sort_received_at INTEGER NOT NULL, observed_at INTEGER NOT NULL,
         PRIMARY KEY (account_id, mailbox_id, email_id)) WITHOUT ROWID;
       CREATE INDEX idx_folder_id_index_sort ON folder_id_index(account_id, mailbox_id, sort_received_at DESC, email_id);
       INSERT INTO folder_id_index VALUES ('a', 'm', 'e', 1, 1);`,
      "folder_id_index",
    ],
    [
      46,
      `CREATE TABLE email_delete_tombstones (account_id TEXT NOT NULL, email_id TEXT NOT NULL,
         created_at INTEGER NOT NULL, PRIMARY KEY (account_id, email_id));
       INSERT INTO email_delete_tombstones VALUES ('a', 'e', 1);`,
      "email_delete_tombstones",
    ],
  ])("%i passes over its table made earlier and keeps the rows", async (version, sql, table) => {
    const db = await newStore();
    await migrateTo(db, version - 1);
    await db.execBatch(sql);
    await new Migrator().run(db);
    expect(await db.query(`SELECT COUNT(*) AS n FROM ${table}`)).toEqual([{ n: 1 }]);
    expect(await schemaSnapshot(db)).toEqual(freshSchema);
  });

  it("30 removes duplicate memberships, keeping the first, before making the unique index", async () => {
    const db = await newStore();
    await migrateTo(db, 29);
    // Memberships as a build without the key wrote them.
    await db.execBatch(`
      DROP TABLE email_mailboxes;
      CREATE TABLE email_mailboxes (account_id TEXT NOT NULL, email_id TEXT NOT NULL, mailbox_id TEXT NOT NULL);
      INSERT INTO email_mailboxes VALUES ('a', 'e1', 'inbox'), ('a', 'e1', 'inbox'), ('a', 'e1', 'sent'),
                                         ('a', 'e2', 'inbox'), ('a', 'e1', 'inbox');`);
    await migrateTo(db, 30);
    expect(await db.query("SELECT rowid, email_id, mailbox_id FROM email_mailboxes ORDER BY rowid")).toEqual([
      { rowid: 1, email_id: "e1", mailbox_id: "inbox" },
      { rowid: 3, email_id: "e1", mailbox_id: "sent" },
      { rowid: 4, email_id: "e2", mailbox_id: "inbox" },
    ]);
    await expect(db.exec("INSERT INTO email_mailboxes VALUES ('a', 'e2', 'inbox')")).rejects.toThrow(
      /UNIQUE constraint failed/,
    );
  });
});

describe("migrations that rewrite data", () => {
  it("37 gives each queued vault write its own idempotency key", async () => {
    const db = await newStore();
    await migrateTo(db, 36);
    for (const key of ["upsert:a1", "settings:root"]) {
      await db.exec(
        "INSERT INTO vault_outbox (key, op, mutation_json, enqueued_at) VALUES (?, 'put', '{}', 1)",
        [key],
      );
    }
    await new Migrator().run(db);
    const keys = (await db.query<{ k: string }>("SELECT idempotency_key AS k FROM vault_outbox")).map(
      (r) => r.k,
    );
    expect(keys).toHaveLength(2);
    for (const key of keys) expect(key).toMatch(/^[0-9a-f]{32}$/);
    expect(new Set(keys).size).toBe(2);
  });

  it("43 discards the reminders of the first form", async () => {
    const db = await newStore();
    await migrateTo(db, 42);
    await db.exec("INSERT INTO scheduled_reminders VALUES ('a1', 'ev1', 1000, 'n1', 'h', 1)");
    await new Migrator().run(db);
    expect(await db.query("SELECT COUNT(*) AS n FROM scheduled_reminders")).toEqual([{ n: 0 }]);
  });

  it("45 makes JMAP accounts fetch their bodies again and leaves other accounts alone", async () => {
    const db = await newStore();
    await migrateTo(db, 44);
    await db.exec(
      "INSERT INTO blobs (id, content_type, size, bytes, created_at, last_accessed_at) VALUES ('b', 'image/png', 1, x'00', 1, 1)",
    );
    for (const [account, provider] of [
      ["j", "jmap"],
      ["i", "imap"],
    ] as const) {
      await db.exec(ACCOUNT(account, provider));
      await db.exec(EMAIL(account, "hydrated", 1));
      await db.exec(EMAIL(account, "envelope-only", 0));
      await db.exec("UPDATE emails SET body_text_stripped = 'stripped' WHERE account_id = ?", [account]);
      await db.exec(
        "INSERT INTO email_bodies (account_id, email_id, body_text) VALUES (?, 'hydrated', 'hi')",
        [account],
      );
      await db.exec(
        "INSERT INTO attachments (account_id, email_id, id, content_type, blob_ref) VALUES (?, 'hydrated', 'a', 'image/png', 'b')",
        [account],
      );
    }
    await new Migrator().run(db);
    const state = (sql: string) => db.query(sql);
    expect(
      await state(
        "SELECT account_id, id, body_hydrated, body_text_stripped FROM emails ORDER BY account_id, id",
      ),
    ).toEqual([
      { account_id: "i", id: "envelope-only", body_hydrated: 0, body_text_stripped: "stripped" },
      { account_id: "i", id: "hydrated", body_hydrated: 1, body_text_stripped: "stripped" },
      { account_id: "j", id: "envelope-only", body_hydrated: 0, body_text_stripped: "stripped" },
      { account_id: "j", id: "hydrated", body_hydrated: 0, body_text_stripped: null },
    ]);
    expect(await state("SELECT account_id FROM email_bodies")).toEqual([{ account_id: "i" }]);
    expect(await state("SELECT account_id FROM attachments")).toEqual([{ account_id: "i" }]);
    // The deleted attachment gave back its reference.
    expect(await state("SELECT ref_count FROM blobs")).toEqual([{ ref_count: 1 }]);
  });
});

describe("a failing migration", () => {
  it("is rolled back, left unrecorded and logged, and the later ones wait", async () => {
    const db = await newStore();
    await migrateTo(db, 46);
    // An older build added the column by hand, so migration 47 cannot.
    await db.exec("ALTER TABLE accounts ADD COLUMN tuta_json TEXT");
    logged.length = 0;
    await expect(new Migrator().run(db)).rejects.toThrow(/duplicate column name: tuta_json/);
    expect(await versions(db)).toEqual(ALL_VERSIONS.filter((v) => v <= 46));
    expect(logged).toContain("error corvanta.db.migrations migration 47 failed");
    expect(applied()).toEqual([47]);
  });

  it("leaves none of its statements behind", async () => {
    const db = await newStore();
    await migrateTo(db, 34);
    // Migration 35's second column already exists: its first column must not stay added.
    await db.exec("ALTER TABLE emails ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0");
    await expect(new Migrator().run(db)).rejects.toThrow(/duplicate column name: pinned/);
    const columns = await db.query<{ name: string }>("SELECT name FROM pragma_table_info('emails')");
    expect(columns.map((c) => c.name)).not.toContain("reply_later");
  });
});
