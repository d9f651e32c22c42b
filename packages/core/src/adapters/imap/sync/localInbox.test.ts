import { describe, expect, it } from "vitest";

import type { ImapLocalEmails, LocalEmailKey } from "../localEmails";
import { makeEmailId } from "../messageIds";
import { LocalMailbox, SYNC_KEY_PAGE } from "./localInbox";

const key = (id: string): LocalEmailKey => ({
  id,
  isRead: false,
  isStarred: false,
  isDraft: false,
  replyLater: false,
  pinned: false,
  headerless: false,
});

/** A store holding INBOX UIDs 1..count (newest = highest), recording each read. */
function storeOf(count: number, extraIds: string[] = []) {
  const newestFirst = [
    ...extraIds,
    ...Array.from({ length: count }, (_, n) => makeEmailId("INBOX", count - n)),
  ].map(key);
  const reads: string[] = [];
  const emails: ImapLocalEmails = {
    listSyncKeysByMailbox: async (_account, _mailbox, { limit, after }) => {
      reads.push(`page after ${after?.id ?? "start"}`);
      const from = after ? newestFirst.findIndex((k) => k.id === after.id) + 1 : 0;
      const keys = newestFirst.slice(from, from + limit);
      const last = keys.at(-1);
      return { keys, next: keys.length === limit && last ? { receivedAt: 0, id: last.id } : null };
    },
    listSyncKeysInMailbox: async (_account, _mailbox, ids) => {
      reads.push(`ids ${ids.length}`);
      return newestFirst.filter((k) => ids.includes(k.id));
    },
    getMany: async () => new Map(),
    listByThread: async () => [],
  };
  return { emails, reads };
}

describe("LocalMailbox", () => {
  it("reads a large folder page by page from each page's cursor, once a run", async () => {
    const count = 2 * SYNC_KEY_PAGE + 7;
    const { emails, reads } = storeOf(count, ["Archive\u00009", "not-an-imap-id"]);
    const local = new LocalMailbox(emails, "a1", "INBOX");
    const whole = await local.all();
    expect(whole.keys.size).toBe(count);
    expect(whole.keys.get(1)?.id).toBe(makeEmailId("INBOX", 1));
    expect(reads).toHaveLength(3);
    expect(reads[0]).toBe("page after start");

    // Later reads come from what was read.
    expect(await local.all()).toBe(whole);
    expect([...(await local.of([3, 999_999])).keys.keys()]).toEqual([3]);
    expect(await local.highestUidAgainst(count + 5)).toBe(count);
    expect(reads).toHaveLength(3);
  });

  it.each([
    ["the store holds the mark: its key alone", 50, 50, ["ids 1"]],
    ["the mark is gone: the whole folder", 80, 50, ["ids 1", "page after start"]],
    ["no mark yet: the whole folder", 0, 50, ["page after start"]],
  ])("answers the highest UID when %s", async (_, mark, expected, expectedReads) => {
    const { emails, reads } = storeOf(50);
    expect(await new LocalMailbox(emails, "a1", "INBOX").highestUidAgainst(mark)).toBe(expected);
    expect(reads).toEqual(expectedReads);
  });

  it("reads nothing for no UIDs, and by id before the whole folder was read", async () => {
    const { emails, reads } = storeOf(10);
    const local = new LocalMailbox(emails, "a1", "INBOX");
    expect((await local.of([])).keys.size).toBe(0);
    expect([...(await local.of([2, 4, 11])).keys.keys()].sort()).toEqual([2, 4]);
    expect(reads).toEqual(["ids 3"]);
  });
});
