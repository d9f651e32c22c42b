import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { compileQuery } from "@corvanta/core/search/compileQuery";
import { parseQuery } from "@corvanta/core/search/queryParser";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { Database } from "../database";
import type { DatabaseDriver } from "../drivers/types";
import { addAccount, emailRow, mailboxRow, openTestMailStore } from "../testing/mailStoreFixtures";
import { openTestSearchStore } from "../testing/searchStore";
import { SearchIndexer } from "./searchIndexer";
import { SearchRepo } from "./searchRepo";

let host: HostHarness;
let db: Database;
let searchDriver: DatabaseDriver;
let searchRepo: SearchRepo;
let indexer: SearchIndexer;
const reads: string[] = [];

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  ({ driver: searchDriver } = await openTestSearchStore(host));
  searchRepo = new SearchRepo(searchDriver);
  await addAccount(db);
  await addAccount(db, "proton-1");
  await db.mailboxes.upsertMany([
    mailboxRow("INBOX", { role: "inbox" }),
    mailboxRow("Archive", { role: "archive" }),
    mailboxRow("Projects"),
  ]);
  reads.length = 0;
  indexer = new SearchIndexer({
    bus: db.events,
    emailRepo: {
      get: (accountId, id) => {
        reads.push(id);
        return db.emails.get(accountId, id);
      },
      listStrippedTexts: (accountId, of) => db.emails.listStrippedTexts(accountId, of),
    },
    bodyRepo: db.bodies,
    attachmentRepo: db.attachments,
    emailMailboxRepo: db.emailMailboxes,
    mailboxRepo: db.mailboxes,
    searchRepo,
    shouldIndexAccount: (accountId) => accountId !== "proton-1",
  });
  indexer.start();
});
afterEach(() => indexer.stop());

const found = async (query: string) =>
  (await searchRepo.search(compileQuery(parseQuery(query)), "all", 50)).map((h) => h.emailId).sort();
const meta = (emailId: string) =>
  searchDriver.query("SELECT is_unread, mailbox_roles, body_indexed FROM message_meta WHERE email_id = ?", [
    emailId,
  ]);
const hydrate = (emailId: string, bodyText: string, bodyHtml = "", bodyTextStripped?: string | null) =>
  db.hydrateBodyAtomic({
    accountId: "a1",
    emailId,
    bodyText,
    bodyHtml,
    attachments: [],
    ...(bodyTextStripped === undefined ? {} : { bodyTextStripped }),
  });

describe("SearchIndexer", () => {
  it("indexes a commit of envelopes with their folders' roles, and the bodies stored after", async () => {
    await db.commitEnvelopes(
      "a1",
      null,
      [
        emailRow("e1", {
          subject: "Harbour permit",
          from: { address: "ann@example.org", displayName: "Ann Lee" },
          cc: [{ address: "port@example.org", displayName: "Port Office" }],
        }),
        emailRow("e2", { subject: "Lunch" }),
      ],
      [["INBOX", "Archive", "Projects"], ["Projects"]],
    );
    await indexer.flushNow();
    expect(await meta("e1")).toEqual([{ is_unread: 1, mailbox_roles: " archive inbox ", body_indexed: 0 }]);
    expect(await meta("e2")).toEqual([{ is_unread: 1, mailbox_roles: " ", body_indexed: 0 }]);
    expect(await found("from:ann harbour")).toEqual(["e1"]);
    expect(await found("to:port in:inbox")).toEqual(["e1"]);

    await hydrate("e1", "plain words", "", "the pilot boat arrives at noon");
    await hydrate("e2", "", "<div>Soup of the <i>day</i></div>", null);
    await indexer.flushNow();
    expect(await found("pilot")).toEqual(["e1"]);
    expect(await found("plain")).toEqual([]);
    expect(await found("soup")).toEqual(["e2"]);
  });

  it("rewrites the envelope on a flag change and keeps the indexed body and roles", async () => {
    await db.commitEnvelopes("a1", null, [emailRow("e1", { subject: "Invoice 42" })], [["INBOX"]]);
    await indexer.flushNow();
    await hydrate("e1", "payment due on friday");
    await indexer.flushNow();
    await db.emails.updateFlags("a1", "e1", { isRead: true, isStarred: true });
    await indexer.flushNow();
    expect(await meta("e1")).toEqual([{ is_unread: 0, mailbox_roles: " inbox ", body_indexed: 1 }]);
    expect(await found("friday")).toEqual(["e1"]);
    expect(await found("friday is:starred -is:unread")).toEqual(["e1"]);
  });

  it("removes deleted messages, also those still queued", async () => {
    await db.commitEnvelopes("a1", null, [emailRow("e1"), emailRow("e2")], [["INBOX"], ["INBOX"]]);
    await indexer.flushNow();
    await db.emails.insertMany([emailRow("e3")]);
    await db.emails.deleteMany("a1", ["e1", "e3"]);
    await indexer.flushNow();
    await vi.waitFor(async () => expect(await found("in:inbox")).toEqual(["e2"]), { timeout: 5_000 });
    expect(await searchDriver.query("SELECT email_id FROM message_meta")).toEqual([{ email_id: "e2" }]);
    expect(reads).not.toContain("e3");
  });

  it("starts a flush at once when 64 entries are queued, without waiting for the timer", () => {
    const ids = Array.from({ length: 64 }, (_, i) => `m${i}`);
    db.events.emit({ kind: "emails", accountId: "a1", ids: ids.slice(0, 40) });
    db.events.emit({ kind: "email_bodies", accountId: "a1", ids: ids.slice(40, 63) });
    expect(reads).toEqual([]);
    db.events.emit({ kind: "email_mailboxes", accountId: "a1", ids: ["m63"] });
    expect(reads).toEqual(["m0"]);
  });

  it("flushes what was queued while a flush ran once that one ends", async () => {
    await db.emails.insertMany([emailRow("e1", { subject: "alpha" })]);
    const first = indexer.flushNow();
    await db.emails.insertMany([emailRow("e2", { subject: "bravo" })]);
    await first;
    await vi.waitFor(async () => expect(await found("bravo")).toEqual(["e2"]), { timeout: 5_000 });
    expect(await found("alpha")).toEqual(["e1"]);
  });

  it("never indexes an account the gate refuses", async () => {
    await db.emails.insertMany([emailRow("p1", { accountId: "proton-1", subject: "secret" })]);
    await indexer.flushNow();
    expect(await searchDriver.query("SELECT * FROM message_meta")).toEqual([]);
  });
});
