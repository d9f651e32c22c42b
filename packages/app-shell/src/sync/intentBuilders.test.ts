import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { registerDatabase, resetDatabase } from "@corvanta/database/databaseSlot";
import {
  addAccount,
  emailRow,
  mailboxRow,
  openTestMailStore,
} from "@corvanta/database/testing/mailStoreFixtures";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import {
  buildArchiveIntentAsync,
  buildMoveIntentAsync,
  buildTrashIntentAsync,
  resolveEmailAccountAndMembershipAsync,
} from "./intentBuilders";

let host: HostHarness;
let db: Awaited<ReturnType<typeof openTestMailStore>>["db"];

beforeAll(() => {
  host = new HostHarness();
});
afterAll(() => host.close());
afterEach(() => resetDatabase());

/** One account per provider, each with a message "INBOX\01" in its inbox and a user label. */
const PROVIDERS = ["imap", "google", "jmap", "microsoft"] as const;
const state = { accounts: PROVIDERS.map((provider) => ({ id: provider, provider })) };
const SHARED_ID = "INBOX\u00001";

beforeEach(async () => {
  db = (await openTestMailStore(host)).db;
  for (const accountId of PROVIDERS) {
    await addAccount(db, accountId);
    await db.mailboxes.upsertMany([
      mailboxRow("INBOX", { accountId, role: "inbox" }),
      mailboxRow("Label", { accountId }),
      mailboxRow("Trash", { accountId, role: "trash" }),
    ]);
    await db.emails.insertMany([emailRow(SHARED_ID, { accountId })]);
    await db.emailMailboxes.setMemberships(accountId, SHARED_ID, ["INBOX", "Label"]);
  }
  registerDatabase(db);
});

const withArchive = (accountId: string) =>
  db.mailboxes.upsert(mailboxRow("Archive", { accountId, role: "archive" }));

describe("which account a message belongs to", () => {
  it("is never guessed when the id repeats across accounts", async () => {
    expect(await resolveEmailAccountAndMembershipAsync(SHARED_ID)).toBeNull();
    expect(await resolveEmailAccountAndMembershipAsync(SHARED_ID, "jmap")).toEqual({
      accountId: "jmap",
      mailboxIds: ["INBOX", "Label"],
    });
    expect(await buildTrashIntentAsync(state, SHARED_ID)).toBeNull();
  });

  it("is found by id when only one account holds it", async () => {
    await db.emails.insertMany([emailRow("only-here", { accountId: "imap" })]);
    expect(await resolveEmailAccountAndMembershipAsync("only-here")).toEqual({
      accountId: "imap",
      mailboxIds: [],
    });
  });
});

describe("archive", () => {
  it.each([
    { provider: "google", archive: false, expected: { fromMailboxIds: ["INBOX"], toArchiveMailboxId: null } },
    {
      provider: "microsoft",
      archive: false,
      expected: { fromMailboxIds: ["INBOX", "Label"], toArchiveMailboxId: null },
    },
    { provider: "imap", archive: false, expected: null },
    {
      provider: "imap",
      archive: true,
      expected: { fromMailboxIds: ["INBOX", "Label"], toArchiveMailboxId: "Archive" },
    },
    {
      provider: "jmap",
      archive: true,
      expected: { fromMailboxIds: ["INBOX"], toArchiveMailboxId: "Archive" },
    },
  ])("on $provider (archive folder: $archive)", async ({ provider, archive, expected }) => {
    if (archive) await withArchive(provider);
    const intent = await buildArchiveIntentAsync(state, SHARED_ID, provider);
    expect(intent).toEqual(expected && { accountId: provider, emailId: SHARED_ID, ...expected });
  });
});

describe("move and trash", () => {
  it.each([
    { to: "Trash", expected: { fromMailboxIds: ["INBOX", "Label"], toMailboxId: "Trash" } },
    { to: "Label", expected: null },
    { to: "Nowhere", expected: null },
  ])("a move to $to", async ({ to, expected }) => {
    expect(await buildMoveIntentAsync(SHARED_ID, to, "imap")).toEqual(
      expected && { accountId: "imap", emailId: SHARED_ID, ...expected },
    );
  });

  it("trashes from every folder with the account's provider, and not for an account the store does not list", async () => {
    expect(await buildTrashIntentAsync(state, SHARED_ID, "google")).toEqual({
      accountId: "google",
      emailId: SHARED_ID,
      fromMailboxIds: ["INBOX", "Label"],
      trashMailboxId: "Trash",
      provider: "google",
    });
    expect(await buildTrashIntentAsync({ accounts: [] }, SHARED_ID, "google")).toBeNull();
  });
});
