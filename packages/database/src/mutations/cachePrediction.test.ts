import { describe, expect, it } from "vitest";

import { MarkReadMutation, SetStarredMutation } from "@corvanta/core/sync/mutations/flagMutations";
import { MoveEmailMutation } from "@corvanta/core/sync/mutations/moveMutations";
import { PermanentlyDeleteMutation } from "@corvanta/core/sync/mutations/permanentDelete";

import { createDatabaseQueryClient } from "../readCache/queryClient";

const single = ["db", "emails", "a1", "m1"];
const inbox = ["db", "emails", "a1", "inbox", 2, "newest"];
const archive = ["db", "emails", "a1", "archive", 2, "newest"];
const otherAccount = ["db", "emails", "a2", "inbox", 50, "newest"];
const mailboxes = ["db", "mailboxes", "a1"];

function seededCache() {
  const qc = createDatabaseQueryClient();
  const m1 = { id: "m1", accountId: "a1", receivedAt: 30, isRead: false, isStarred: false };
  qc.setQueryData(single, m1);
  qc.setQueryData(inbox, [m1, { id: "m2", receivedAt: 20, isRead: true }]);
  qc.setQueryData(archive, [
    { id: "m0", receivedAt: 40 },
    { id: "m5", receivedAt: 10 },
  ]);
  qc.setQueryData(otherAccount, [{ id: "m1", accountId: "a2", isRead: false }]);
  qc.setQueryData(mailboxes, [{ id: "inbox", unreadCount: 1 }]);
  return qc;
}

describe("the cache repaints before the store commits", () => {
  it("reading a message patches its row and single read, leaves other accounts and invalidates the counts", () => {
    const qc = seededCache();
    const untouched = qc.getQueryData(otherAccount);
    MarkReadMutation.predictCache({ accountId: "a1", emailId: "m1", isRead: true }, qc);
    expect(qc.getQueryData(single)).toMatchObject({ isRead: true });
    expect(qc.getQueryData(inbox)).toMatchObject([{ id: "m1", isRead: true }, { id: "m2" }]);
    expect(qc.getQueryData(otherAccount)).toBe(untouched);
    expect(qc.getQueryState(mailboxes)?.isInvalidated).toBe(true);
  });

  it("a list that already agrees keeps its identity", () => {
    const qc = seededCache();
    const list = qc.getQueryData(inbox);
    MarkReadMutation.predictCache({ accountId: "a1", emailId: "m2", isRead: true }, qc);
    SetStarredMutation.predictCache({ accountId: "a1", emailId: "m9", isStarred: true }, qc);
    expect(qc.getQueryData(inbox)).toBe(list);
  });

  it("a move leaves the source list and enters the target's in date order, within its page size", () => {
    const qc = seededCache();
    MoveEmailMutation.predictCache(
      { accountId: "a1", emailId: "m1", fromMailboxIds: ["inbox"], toMailboxId: "archive" },
      qc,
    );
    expect(qc.getQueryData<{ id: string }[]>(inbox)?.map((row) => row.id)).toEqual(["m2"]);
    expect(qc.getQueryData<{ id: string }[]>(archive)?.map((row) => row.id)).toEqual(["m0", "m1"]);
  });

  it("a delete drops the message from every list of the account and empties its single read", () => {
    const qc = seededCache();
    PermanentlyDeleteMutation.predictCache({ accountId: "a1", emailId: "m1" }, qc);
    expect(qc.getQueryData(single)).toBeNull();
    expect(qc.getQueryData<{ id: string }[]>(inbox)?.map((row) => row.id)).toEqual(["m2"]);
    expect(qc.getQueryData<{ id: string }[]>(otherAccount)).toHaveLength(1);
  });
});
