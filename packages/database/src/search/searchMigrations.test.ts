import { readFileSync } from "node:fs";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import { Migrator } from "../migrator";
import { harnessPage } from "../testing/harnessPage";
import { openTestSearchStore, SEARCH_TEST_KEY } from "../testing/searchStore";
import { SEARCH_MIGRATIONS } from "./searchMigrations";

let host: HostHarness;
beforeAll(() => {
  host = new HostHarness();
});
afterAll(async () => {
  await host.close();
});

/** The index's merge settings as its configuration table holds them. */
const mergeSettings = (driver: { query: <T>(sql: string) => Promise<T[]> }) =>
  driver.query("SELECT k, v FROM message_fts_config WHERE k IN ('automerge', 'crisismerge') ORDER BY k");
const MERGE_SETTINGS = [
  { k: "automerge", v: 16 },
  { k: "crisismerge", v: 128 },
];

/** Segments of the full-text index: the segment id is the top of each data rowid (below it, the page). */
const segmentCount = async (driver: { query: <T>(sql: string) => Promise<T[]> }) =>
  (
    await driver.query<{ n: number }>(
      "SELECT COUNT(DISTINCT rowid >> 37) AS n FROM message_fts_data WHERE rowid >= (1 << 37)",
    )
  )[0]?.n;

const columns = async (driver: { query: <T>(sql: string) => Promise<T[]> }, table: string) =>
  (await driver.query<{ name: string }>(`PRAGMA table_info(${table})`)).map((c) => c.name);

describe("the search schema", () => {
  it("is built by ten versions into its final form, in an encrypted file", async () => {
    const { driver, path } = await openTestSearchStore(host);
    expect(await driver.query("SELECT version FROM schema_version ORDER BY version")).toEqual(
      [1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map((version) => ({ version })),
    );
    expect(await columns(driver, "message_fts")).toEqual([
      "body",
      "subject",
      "from_name",
      "from_email",
      "to_addresses",
      "attachment_names",
      "cjk_bigrams",
    ]);
    expect(await columns(driver, "message_meta")).toEqual([
      "account_id",
      "email_id",
      "thread_id",
      "received_at",
      "is_unread",
      "is_starred",
      "has_attachment",
      "mailbox_roles",
      "fts_subject",
      "fts_from",
      "fts_recipients",
      "fts_filenames",
      "body_indexed",
      "notability",
      "fts_from_name",
      "fts_from_email",
      "fts_to_addresses",
      "fts_attachment_names",
      "doc_rowid",
      "doc_length",
    ]);
    const indexes = await driver.query<{ name: string }>(
      "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'message_meta' AND sql IS NOT NULL ORDER BY name",
    );
    expect(indexes.map((i) => i.name)).toEqual([
      "idx_meta_body",
      "idx_meta_doc_rank",
      "idx_meta_received",
      "idx_meta_received_all",
      "idx_meta_starred",
      "idx_meta_thread",
    ]);
    const [fts] = await driver.query<{ sql: string }>(
      "SELECT sql FROM sqlite_master WHERE name = 'message_fts'",
    );
    expect(fts?.sql).toContain("tokenize = 'unicode61 remove_diacritics 2'");
    expect(fts?.sql).toContain("prefix = '2 3 4'");
    expect(await mergeSettings(driver)).toEqual(MERGE_SETTINGS);
    await driver.close();
    expect(readFileSync(path).subarray(0, 15).toString("latin1")).not.toBe("SQLite format 3");
  });

  it("carries documents of the first shape over with their rowids", async () => {
    const filename = "search-old-shape.db";
    const old = await openTestSearchStore(host, {
      filename,
      migrator: new Migrator(SEARCH_MIGRATIONS.slice(0, 2)),
    });
    await old.driver.exec("INSERT INTO message_rowid(rowid, account_id, email_id) VALUES (7, 'a', 'e1')");
    await old.driver.exec(
      `INSERT INTO message_fts(rowid, subject, body, from_, recipients, filenames, account_tag)
       VALUES (7, 'Budget', 'numbers inside', 'joe@example.com', 'ann@x.org', 'plan.xlsx', 'a')`,
    );
    await old.driver.exec(
      `INSERT INTO message_meta(account_id, email_id, thread_id, received_at, is_unread, is_starred, has_attachment,
         mailbox_roles, fts_subject, fts_from, fts_recipients, fts_filenames, body_indexed)
       VALUES ('a', 'e1', 't1', 1, 0, 0, 1, ' inbox ', 'Budget', 'joe@example.com', 'ann@x.org', 'plan.xlsx', 1)`,
    );
    await old.driver.close();

    const { driver } = await openTestSearchStore(host, { filename });
    expect(await driver.query("SELECT rowid, * FROM message_fts")).toEqual([
      {
        rowid: 7,
        body: "numbers inside",
        subject: "Budget",
        from_name: "",
        from_email: "joe@example.com",
        to_addresses: "ann@x.org",
        attachment_names: "plan.xlsx",
        cjk_bigrams: null,
      },
    ]);
    expect(
      await driver.query(
        "SELECT fts_from_name, fts_from_email, fts_to_addresses, fts_attachment_names, notability, doc_rowid, doc_length FROM message_meta",
      ),
    ).toEqual([
      {
        doc_rowid: 7,
        // numbers inside · Budget · joe example com · ann x org · plan xlsx
        doc_length: 11,
        fts_from_name: "",
        fts_from_email: "joe@example.com",
        fts_to_addresses: "ann@x.org",
        fts_attachment_names: "plan.xlsx",
        notability: null,
      },
    ]);
    expect(
      await driver.query("SELECT rowid FROM message_fts WHERE message_fts MATCH 'from_email:joe'"),
    ).toEqual([{ rowid: 7 }]);
    await driver.close();
  });

  it("keeps documents when it adds the bigram column, and forgets the backfill's progress so all are rewritten", async () => {
    const filename = "search-before-bigrams.db";
    const old = await openTestSearchStore(host, {
      filename,
      migrator: new Migrator(SEARCH_MIGRATIONS.slice(0, 8)),
    });
    await old.driver.exec(
      `INSERT INTO message_fts(rowid, body, subject, from_name, from_email, to_addresses, attachment_names)
       VALUES (3, '東京都庁で会議', 'Plan', '', 'a@x.org', '', '')`,
    );
    await old.driver.exec(
      `INSERT INTO search_index_state(account_id, envelopes_pass_complete, bodies_pass_complete, updated_at)
       VALUES ('a', 1, 1, 1)`,
    );
    await old.driver.close();

    const { driver } = await openTestSearchStore(host, { filename });
    expect(await driver.query("SELECT rowid, subject, cjk_bigrams FROM message_fts")).toEqual([
      { rowid: 3, subject: "Plan", cjk_bigrams: null },
    ]);
    expect(await driver.query("SELECT COUNT(*) AS n FROM search_index_state")).toEqual([{ n: 0 }]);
    expect(await driver.query("SELECT v FROM message_fts_config WHERE k = 'automerge'")).toEqual([{ v: 16 }]);
    await driver.close();
  });

  it("gives an index of the previous version the crisis threshold and keeps its documents", async () => {
    const filename = "search-before-crisismerge.db";
    const old = await openTestSearchStore(host, {
      filename,
      migrator: new Migrator(SEARCH_MIGRATIONS.slice(0, 9)),
    });
    await old.driver.exec("INSERT INTO message_fts(rowid, subject, body) VALUES (4, 'Quarterly', 'numbers')");
    expect(await mergeSettings(old.driver)).toEqual([{ k: "automerge", v: 16 }]);
    await old.driver.close();

    const { driver } = await openTestSearchStore(host, { filename });
    expect(await mergeSettings(driver)).toEqual(MERGE_SETTINGS);
    expect(await driver.query("SELECT rowid FROM message_fts WHERE message_fts MATCH 'quarterly'")).toEqual([
      { rowid: 4 },
    ]);
    await driver.close();
  });

  it("merges no whole level inside the write that fills it", async () => {
    const { driver } = await openTestSearchStore(host);
    // Each write is its own transaction and adds one small segment; the
    // sixteenth used to merge all sixteen at once.
    for (let rowid = 1; rowid <= 16; rowid++) {
      await driver.exec("INSERT INTO message_fts(rowid, subject) VALUES (?, ?)", [
        rowid,
        `word${rowid} shared`,
      ]);
    }
    expect(await segmentCount(driver)).toBe(16);
    const found = await driver.query("SELECT rowid FROM message_fts WHERE message_fts MATCH 'shared'");
    expect(found).toHaveLength(16);
    await driver.close();
  });

  it("is recreated when the file lacks the metadata table", async () => {
    const { page } = harnessPage(host);
    const path = join(await page.call<string>("corvanta_data_path", { filename: "" }), "search-foreign.db");
    const foreign = await page.open(path, { encryptionKey: SEARCH_TEST_KEY });
    await foreign.execBatch(
      `CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL);
       INSERT INTO schema_version VALUES (1, 0), (2, 0), (3, 0), (4, 0), (5, 0);`,
    );
    await foreign.close();
    const { driver } = await openTestSearchStore(host, { filename: "search-foreign.db" });
    expect(await driver.query("SELECT COUNT(*) AS n FROM message_meta")).toEqual([{ n: 0 }]);
    await driver.close();
  });
});
