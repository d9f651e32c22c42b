import { describe, expect, it } from "vitest";

import { findNextUnread, type UnreadMailbox } from "./findNextUnread";

const box = (
  accountId: string,
  id: string,
  parentId: string | null = null,
  role: string | null = null,
): UnreadMailbox => ({
  id,
  accountId,
  name: id,
  parentId,
  role,
});

// a1: Inbox; Projects/{Alpha, Beta/{Deep}}; Trash.  a2: Inbox.
const mailboxes = [
  box("a1", "Inbox", null, "inbox"),
  box("a1", "Projects"),
  box("a1", "Beta", "Projects"),
  box("a1", "Alpha", "Projects"),
  box("a1", "Deep", "Beta"),
  box("a1", "Trash", null, "trash"),
  box("a2", "Inbox", null, "inbox"),
];

describe("findNextUnread", () => {
  it.each<[string, string, Record<string, Record<string, number>>, string | null]>([
    ["nothing unread anywhere", "Alpha", {}, null],
    ["trash with unread mail is never chosen", "Inbox", { a1: { Trash: 4 } }, null],
    ["the current mailbox itself does not count", "Alpha", { a1: { Alpha: 2 } }, null],
    ["a sibling before any root of the account", "Alpha", { a1: { Beta: 1, Inbox: 1 } }, "a1|Beta"],
    ["the subtree before the siblings", "Beta", { a1: { Deep: 1, Alpha: 1 } }, "a1|Deep"],
    [
      "another root of the account before other accounts",
      "Deep",
      { a1: { Inbox: 1 }, a2: { Inbox: 1 } },
      "a1|Inbox",
    ],
    [
      "the containing root is skipped in the roots step",
      "Deep",
      { a1: { Projects: 1 }, a2: { Inbox: 1 } },
      "a2|Inbox",
    ],
    ["other accounts last, by id repeated across accounts", "Inbox", { a2: { Inbox: 3 } }, "a2|Inbox"],
    [
      "siblings of a root are the other roots, in name order",
      "Inbox",
      { a1: { Projects: 1, Alpha: 1 } },
      "a1|Projects",
    ],
  ])("%s", (_name, current, unreadCounts, expected) => {
    const found = findNextUnread({
      currentAccountId: "a1",
      currentMailboxId: current,
      mailboxes,
      unreadCounts,
    });
    expect(found ? `${found.accountId}|${found.mailboxId}` : null).toBe(expected);
  });

  it("searches only the other accounts when the current mailbox is unknown", () => {
    const unreadCounts = { a1: { Alpha: 1 }, a2: { Inbox: 1 } };
    const found = findNextUnread({
      currentAccountId: "a1",
      currentMailboxId: "gone",
      mailboxes,
      unreadCounts,
    });
    expect(found).toEqual({ accountId: "a2", mailboxId: "Inbox" });
  });
});
