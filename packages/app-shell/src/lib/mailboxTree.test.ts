import { describe, expect, it } from "vitest";

import type { Mailbox } from "@corvanta/core/models/mailbox";

import {
  buildMailboxTree,
  filterTreeRowsWithAncestors,
  flattenMailboxTree,
  mailboxPathById,
} from "./mailboxTree";

const box = (
  id: string,
  role: Mailbox["role"] = null,
  parentId: string | null = null,
  name = id,
): Mailbox => ({
  id,
  accountId: "a",
  name,
  role,
  parentId,
  unreadCount: 0,
  totalCount: 0,
});

const names = (mailboxes: Mailbox[]) =>
  flattenMailboxTree(buildMailboxTree(mailboxes)).map((n) => n.mailbox.name);

describe("mailboxTree", () => {
  it.each([
    [
      "standard folders lead in their fixed order",
      [box("Trash", "trash"), box("Projects"), box("INBOX", "inbox"), box("Archive", "archive")],
      ["INBOX", "Archive", "Trash", "Projects"],
    ],
    [
      "every role rank, then the rest by name",
      [
        box("Zeta"),
        box("Junk", "spam"),
        box("Sent", "sent"),
        box("alpha"),
        box("Drafts", "drafts"),
        box("Starred", "starred"),
      ],
      ["Drafts", "Sent", "Junk", "alpha", "Starred", "Zeta"],
    ],
    [
      "children sorted under their parent, orphans at the top",
      [box("p"), box("p/b", null, "p", "b"), box("p/a", null, "p", "a"), box("lost", null, "gone")],
      ["lost", "p", "a", "b"],
    ],
  ])("%s", (_, mailboxes, expected) => {
    expect(names(mailboxes)).toEqual(expected);
  });

  it("gives depths and stops descending where asked", () => {
    const tree = buildMailboxTree([box("p"), box("c", null, "p"), box("g", null, "c")]);
    expect(flattenMailboxTree(tree).map((n) => [n.mailbox.id, n.depth])).toEqual([
      ["p", 0],
      ["c", 1],
      ["g", 2],
    ]);
    expect(flattenMailboxTree(tree, (n) => n.mailbox.id !== "c").map((n) => n.mailbox.id)).toEqual([
      "p",
      "c",
    ]);
  });

  it("survives a parent cycle in provider data", () => {
    expect(names([box("x", null, "y"), box("y", null, "x"), box("top")])).toEqual(["top"]);
  });

  it("joins paths with slashes and keeps ancestors of filtered rows", () => {
    const mailboxes = [
      box("p", null, null, "Projects"),
      box("c", null, "p", "2024"),
      box("o", null, null, "Other"),
    ];
    expect(mailboxPathById(mailboxes).get("c")).toBe("Projects / 2024");
    const rows = flattenMailboxTree(buildMailboxTree(mailboxes));
    expect(filterTreeRowsWithAncestors(rows, (r) => r.mailbox.id === "c").map((r) => r.mailbox.id)).toEqual([
      "p",
      "c",
    ]);
  });
});
