import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { DesktopSqlDriver } from "../drivers/desktopSqlDriver";
import { Migrator } from "../migrator";
import { openKeyedStore } from "../testing/harnessStore";
import { schemaSnapshot } from "../testing/schemaSnapshot";
import { EXPECTED_MAIL_STORE_SCHEMA } from "../testing/expectedMailStoreSchema";

let host: HostHarness;
let db: DesktopSqlDriver;

beforeEach(async () => {
  host = new HostHarness();
  db = await openKeyedStore(host);
  await new Migrator().run(db);
});
afterEach(() => host.close());

const count = async (sql: string, params: (string | number)[] = []) =>
  (await db.query<{ n: number }>(`SELECT COUNT(*) AS n FROM ${sql}`, params))[0]?.n;
const refCount = async (id: string) =>
  (await db.query<{ ref_count: number }>("SELECT ref_count FROM blobs WHERE id = ?", [id]))[0]?.ref_count;

const ACCOUNT = `INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at)
  VALUES ('a1', 'imap', 'me@example.org', 'Me', 1, 1)`;
const blob = (id: string) =>
  db.exec(
    "INSERT INTO blobs (id, content_type, size, bytes, created_at, last_accessed_at) VALUES (?, 'image/png', 1, x'00', 1, 1)",
    [id],
  );
const email = (id: string, extra = "") =>
  db.exec(
    `INSERT INTO emails (account_id, id, thread_id, from_json, received_at, sent_at, last_synced_at${extra ? ", snoozed_until" : ""})
     VALUES ('a1', ?, 't-' || ?, '{}', 1, 1, 1${extra ? `, ${extra}` : ""})`,
    [id, id],
  );
const attachment = (emailId: string, id: string, blobRef: string | null) =>
  db.exec(
    "INSERT INTO attachments (account_id, email_id, id, content_type, blob_ref) VALUES ('a1', ?, ?, 'image/png', ?)",
    [emailId, id, blobRef],
  );

describe("a new store", () => {
  it("has every table, column, index and trigger of the format, in order", async () => {
    const actual = await schemaSnapshot(db);
    // Table by table first, so a failure names the table that drifted.
    for (const [name, shape] of Object.entries(EXPECTED_MAIL_STORE_SCHEMA.tables)) {
      expect({ [name]: actual.tables[name] }).toEqual({ [name]: shape });
    }
    expect(actual).toEqual(EXPECTED_MAIL_STORE_SCHEMA);
  });

  it("records all 55 migrations, and the notification meta row", async () => {
    const versions = await db.query<{ version: number }>(
      "SELECT version FROM schema_version ORDER BY version",
    );
    expect(versions.map((v) => v.version)).toEqual(Array.from({ length: 55 }, (_, i) => i + 1));
    expect(await db.query("SELECT * FROM notification_rules_meta")).toEqual([
      { id: "meta", sleep_dismissed_at_ms: null },
    ]);
  });
});

/** Each row the smallest insert that breaks one rule, over the rows the beforeEach stores. */
const FORBIDDEN_ROWS: [string, string][] = [
  ["a blob with both bytes and a file", "INSERT INTO blobs VALUES ('b2', 't', 1, x'00', '/f', 1, 1, 0)"],
  ["a blob with neither bytes nor a file", "INSERT INTO blobs VALUES ('b2', 't', 1, NULL, NULL, 1, 1, 0)"],
  [
    "a journal row linked to both a queued action and an outbox row",
    "INSERT INTO mutation_journal VALUES ('j1', 'a1', 'move', '{}', 1, 2, 1)",
  ],
  [
    "a journal row linked to neither",
    "INSERT INTO mutation_journal VALUES ('j1', 'a1', 'move', '{}', NULL, NULL, 1)",
  ],
  [
    "a calendar access role outside the list",
    "INSERT INTO calendars (account_id, id, summary, color, access_role, time_zone) VALUES ('a1', 'c2', 'x', '#fff', 'admin', 'UTC')",
  ],
  [
    "an event status outside the list",
    `INSERT INTO events (account_id, calendar_id, id, summary, start_at, end_at, time_zone, status, etag, updated_at)
       VALUES ('a1', 'c1', 'ev2', 'x', 1, 2, 'UTC', 'done', 'e', 1)`,
  ],
  [
    "an attendee response outside the list",
    "INSERT INTO event_attendees (account_id, event_id, email, response_status) VALUES ('a1', 'ev1', 'x@y', 'maybe')",
  ],
  ["a sender photo source outside the list", "INSERT INTO sender_photos VALUES ('gravatar', 'k', NULL, 1)"],
  ["a second notification meta row", "INSERT INTO notification_rules_meta VALUES ('other', NULL)"],
  ["the notification meta row twice", "INSERT INTO notification_rules_meta VALUES ('meta', 5)"],
  [
    "a device override mode outside the list",
    "INSERT INTO notification_device_overrides VALUES ('a1', 'auto', 1)",
  ],
  [
    "a suggestion state outside the list",
    "INSERT INTO account_notification_suggestion_state VALUES ('a1', 'maybe', 't', 'n', NULL)",
  ],
  [
    "a rule history change outside the list",
    "INSERT INTO account_notification_rule_history (account_id, change_kind, written_at_ms) VALUES ('a1', 'edit', 1)",
  ],
  [
    "a mailbox of an unknown account",
    "INSERT INTO mailboxes (account_id, id, name) VALUES ('nobody', 'inbox', 'Inbox')",
  ],
  ["a body of an unknown email", "INSERT INTO email_bodies (account_id, email_id) VALUES ('a1', 'nope')"],
  ["the same membership twice", "INSERT INTO email_mailboxes VALUES ('a1', 'e1', 'inbox')"],
  [
    "a cached remote image without its blob",
    "INSERT INTO remote_image_cache VALUES ('a1', 'https://x/y.png', 'missing', 1, 1)",
  ],
  [
    "a contact photo without its blob",
    "INSERT INTO contacts (account_id, id, display_name, etag, updated_at, photo_sha) VALUES ('a1', 'p1', 'P', 'e', 1, 'missing')",
  ],
  [
    "an email without a received time",
    "INSERT INTO emails (account_id, id, thread_id, from_json, sent_at, last_synced_at) VALUES ('a1', 'e9', 't', '{}', 1, 1)",
  ],
];

describe("constraints", () => {
  beforeEach(async () => {
    await db.exec(ACCOUNT);
    await blob("b1");
    await email("e1");
    await db.exec("INSERT INTO email_mailboxes VALUES ('a1', 'e1', 'inbox')");
    await db.exec(
      "INSERT INTO calendars (account_id, id, summary, color, access_role, time_zone) VALUES ('a1', 'c1', 'Home', '#fff', 'owner', 'UTC')",
    );
    await db.exec(
      `INSERT INTO events (account_id, calendar_id, id, summary, start_at, end_at, time_zone, status, etag, updated_at)
       VALUES ('a1', 'c1', 'ev1', 'Lunch', 1, 2, 'UTC', 'confirmed', 'e', 1)`,
    );
  });

  it("reject each row the format forbids", async () => {
    const notRejected: string[] = [];
    for (const [what, sql] of FORBIDDEN_ROWS) {
      const outcome = await db.exec(sql).then(
        () => "accepted",
        (error: unknown) => String(error),
      );
      if (!/constraint failed/i.test(outcome)) notRejected.push(`${what}: ${outcome}`);
    }
    expect(notRejected).toEqual([]);
  });

  it("accept the rows they are there to allow", async () => {
    await db.exec("INSERT INTO blobs VALUES ('b3', 't', 1, NULL, '/blobs/b3', 1, 1, 0)");
    await db.exec("INSERT INTO mutation_journal VALUES ('j1', 'a1', 'move', '{}', 1, NULL, 1)");
    await db.exec("INSERT INTO mutation_journal VALUES ('j2', 'a1', 'send', '{}', NULL, 7, 1)");
    await db.exec("INSERT INTO sender_photos VALUES ('google-person', 'k', NULL, 1)");
    await db.exec("INSERT INTO notification_device_overrides VALUES ('a1', 'off', 1)");
    await db.exec("INSERT OR IGNORE INTO email_mailboxes VALUES ('a1', 'e1', 'inbox')");
    // Folder-index rows may name mailboxes and messages that are not stored yet.
    await db.exec("INSERT INTO folder_id_index VALUES ('a1', 'not-synced', 'not-fetched', 5, 6)");
    expect(await count("email_mailboxes")).toBe(1);
  });
});

describe("deleting an account", () => {
  beforeEach(async () => {
    await db.exec(ACCOUNT);
    await blob("b1");
    await db.exec(
      "INSERT INTO mailboxes (account_id, id, name, role) VALUES ('a1', 'inbox', 'Inbox', 'inbox')",
    );
    await email("e1");
    await db.exec("INSERT INTO email_bodies (account_id, email_id, body_text) VALUES ('a1', 'e1', 'hi')");
    await db.exec("INSERT INTO email_mailboxes VALUES ('a1', 'e1', 'inbox')");
    await attachment("e1", "att1", "b1");
    await db.exec("INSERT INTO remote_image_cache VALUES ('a1', 'https://x/y.png', 'b1', 1, 1)");
    await db.exec("INSERT INTO sync_state VALUES ('a1', '__account__', 'state-1', 1)");
    await db.exec("INSERT INTO imap_sync_state VALUES ('a1', 'inbox', 7, '12', 1, 40)");
    await db.exec(
      "INSERT INTO pending_actions (account_id, op, payload_json, created_at) VALUES ('a1', 'move', '{}', 1)",
    );
    await db.exec("INSERT INTO outbox (account_id, draft_json, created_at) VALUES ('a1', '{}', 1)");
    await db.exec("INSERT INTO folder_id_index VALUES ('a1', 'inbox', 'e1', 1, 1)");
    await db.exec("INSERT INTO mutation_journal VALUES ('j1', 'a1', 'move', '{}', 1, NULL, 1)");
    await db.exec("INSERT INTO email_delete_tombstones VALUES ('a1', 'gone', 1)");
    await db.exec(
      "INSERT INTO thread_search (account_id, thread_id, subject) VALUES ('a1', 't-e1', 'Hello')",
    );
  });

  it("removes what hangs from it and keeps what its writers clear", async () => {
    await db.exec("DELETE FROM accounts WHERE id = 'a1'");
    const removed = [
      "mailboxes",
      "emails",
      "email_bodies",
      "email_mailboxes",
      "attachments",
      "remote_image_cache",
      "sync_state",
      "imap_sync_state",
      "pending_actions",
      "outbox",
    ];
    for (const table of removed) expect({ table, n: await count(table) }).toEqual({ table, n: 0 });
    const kept = ["folder_id_index", "mutation_journal", "email_delete_tombstones", "thread_search", "blobs"];
    for (const table of kept) expect({ table, n: await count(table) }).toEqual({ table, n: 1 });
    // Both references went with their rows.
    expect(await refCount("b1")).toBe(0);
  });
});

describe("calendar and contact deletes", () => {
  beforeEach(async () => {
    await db.exec(ACCOUNT);
    await blob("photo");
  });

  it("deleting a calendar removes its events and their attendees, not other calendars' events", async () => {
    for (const c of ["c1", "c2"]) {
      await db.exec(
        "INSERT INTO calendars (account_id, id, summary, color, access_role, time_zone) VALUES ('a1', ?, 'x', '#fff', 'reader', 'UTC')",
        [c],
      );
      await db.exec(
        `INSERT INTO events (account_id, calendar_id, id, summary, start_at, end_at, time_zone, status, etag, updated_at)
         VALUES ('a1', ?, 'ev-' || ?, 'x', 1, 2, 'UTC', 'tentative', 'e', 1)`,
        [c, c],
      );
      await db.exec(
        "INSERT INTO event_attendees (account_id, event_id, email, response_status) VALUES ('a1', 'ev-' || ?, 'x@y', 'needsAction')",
        [c],
      );
    }
    await db.exec("DELETE FROM calendars WHERE id = 'c1'");
    expect(await db.query("SELECT id FROM events")).toEqual([{ id: "ev-c2" }]);
    expect(await db.query("SELECT event_id FROM event_attendees")).toEqual([{ event_id: "ev-c2" }]);
  });

  it("deleting a contact with a photo lowers the photo's count and removes its details", async () => {
    await db.exec("UPDATE blobs SET ref_count = 2 WHERE id = 'photo'"); // counted by the contact writer
    await db.exec(
      "INSERT INTO contacts (account_id, id, display_name, etag, updated_at, photo_sha) VALUES ('a1', 'p1', 'P', 'e', 1, 'photo')",
    );
    await db.exec(
      "INSERT INTO contacts (account_id, id, display_name, etag, updated_at) VALUES ('a1', 'p2', 'Q', 'e', 1)",
    );
    await db.exec("INSERT INTO contact_emails (account_id, contact_id, email) VALUES ('a1', 'p1', 'p@x')");
    await db.exec("INSERT INTO contact_phones (account_id, contact_id, phone) VALUES ('a1', 'p1', '+1')");
    await db.exec("INSERT INTO contact_addresses (account_id, contact_id, slot) VALUES ('a1', 'p1', 0)");
    await db.exec("DELETE FROM contacts WHERE id IN ('p1', 'p2')");
    expect(await refCount("photo")).toBe(1);
    for (const table of ["contact_emails", "contact_phones", "contact_addresses"]) {
      expect({ table, n: await count(table) }).toEqual({ table, n: 0 });
    }
  });
});

describe("blob reference counts", () => {
  beforeEach(async () => {
    await db.exec(ACCOUNT);
    await blob("b1");
    await blob("b2");
    await email("e1");
  });

  it("follow an attachment's blob through insert, replacement and the email's delete", async () => {
    await attachment("e1", "att1", "b1");
    await attachment("e1", "att2", null);
    expect([await refCount("b1"), await refCount("b2")]).toEqual([1, 0]);
    await db.exec("UPDATE attachments SET blob_ref = 'b2' WHERE id = 'att1'");
    expect([await refCount("b1"), await refCount("b2")]).toEqual([0, 1]);
    await db.exec("UPDATE attachments SET blob_ref = 'b1', filename = 'x' WHERE id = 'att2'");
    await db.exec("UPDATE attachments SET filename = 'y' WHERE id = 'att2'"); // blob unchanged: no count
    expect([await refCount("b1"), await refCount("b2")]).toEqual([1, 1]);
    await db.exec("DELETE FROM emails WHERE id = 'e1'");
    expect([await refCount("b1"), await refCount("b2")]).toEqual([0, 0]);
  });

  it("never go below zero, and create no blob for a reference to one not stored", async () => {
    await attachment("e1", "att1", "b1");
    await db.exec("UPDATE blobs SET ref_count = 0 WHERE id = 'b1'");
    await db.exec("DELETE FROM attachments");
    expect(await refCount("b1")).toBe(0);
    await attachment("e1", "att2", "not-stored");
    expect(await count("blobs WHERE id = ?", ["not-stored"])).toBe(0);
  });

  it("follow a cached remote image through insert, replacement and delete", async () => {
    await db.exec("INSERT INTO remote_image_cache VALUES ('a1', 'https://x/1.png', 'b1', 1, 1)");
    expect(await refCount("b1")).toBe(1);
    await db.exec("UPDATE remote_image_cache SET blob_ref = 'b2'");
    expect([await refCount("b1"), await refCount("b2")]).toEqual([0, 1]);
    await db.exec("DELETE FROM remote_image_cache");
    expect(await refCount("b2")).toBe(0);
  });
});

describe("the thread index", () => {
  it("folds case and diacritics, stems words, and does not search the id columns", async () => {
    await db.exec(
      "INSERT INTO thread_search (account_id, thread_id, subject, body) VALUES ('acct', 'thr', 'Café meeting', 'We were running late')",
    );
    const hits = (match: string) => count("thread_search WHERE thread_search MATCH ?", [match]);
    expect(await hits("cafe")).toBe(1);
    expect(await hits("runs")).toBe(1);
    expect(await hits("MEETINGS")).toBe(1);
    expect(await hits("acct")).toBe(0);
  });
});
