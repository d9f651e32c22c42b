// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import type { Mailbox } from "@corvanta/core/models/mailbox";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { clearFolderRows, getFolderRowMeta } from "../../../lib/folderRowRegistry";
import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import { inboxStoreInitialState, useInboxStore } from "../../../stores/inboxStore";
import { AccountTree } from "./AccountTree";

const box = (
  id: string,
  accountId: string,
  role: Mailbox["role"] = null,
  parentId: string | null = null,
): Mailbox => ({
  id,
  accountId,
  name: id,
  role,
  parentId,
  unreadCount: id === "INBOX" ? 2 : 0,
  totalCount: 0,
});

const entry = (id: string) =>
  ({
    account: { id, email: `${id}@example.org`, displayName: id.toUpperCase(), provider: "imap" },
    adapter: null,
    syncSkipUntil: null,
    capabilities: { mail: true, calendar: false, contacts: false },
  }) as unknown as ConnectedAccount;

const mailboxes = [
  box("Trash", "a", "trash"),
  box("Projects", "a"),
  box("INBOX", "a", "inbox"),
  box("Archive", "a", "archive"),
  box("2024", "a", null, "Projects"),
  box("Projects", "b"),
];

const dom = reactRootPerTest();
const rows = () =>
  [...dom.container.querySelectorAll('[role="treeitem"]')].map((row) => ({
    name: row.getAttribute("aria-label"),
    indent: (row as HTMLElement).style.paddingLeft,
    invalid: row.getAttribute("aria-invalid") === "true",
    target: row.hasAttribute("data-drop-target"),
  }));

function renderTree(accountId: string, expanded: Record<string, true> = {}, showHeader = false) {
  act(() =>
    dom.root.render(
      <AccountTree
        entry={entry(accountId)}
        mailboxes={mailboxes}
        focusedMailboxId="INBOX"
        focusedAccountId="a"
        expandedFolderIds={expanded}
        onSelectMailbox={vi.fn()}
        onToggleExpanded={vi.fn()}
        baseDepth={1}
        showHeader={showHeader}
        layoutVersion={0}
      />,
    ),
  );
}

beforeEach(() => {
  useInboxStore.setState(inboxStoreInitialState, true);
  clearFolderRows();
});

describe("AccountTree", () => {
  it("lists the standard folders first, descends only into expanded folders and indents by depth", () => {
    renderTree("a");
    expect(rows().map((r) => r.name)).toEqual(["INBOX", "Archive", "Trash", "Projects"]);
    renderTree("a", { Projects: true });
    expect(rows().map((r) => [r.name, r.indent])).toEqual([
      ["INBOX", "6px"],
      ["Archive", "6px"],
      ["Trash", "6px"],
      ["Projects", "6px"],
      ["2024", "20px"],
    ]);
    renderTree("a", { Projects: true }, true);
    expect(rows().at(-1)?.indent).toBe(`${6 + 14 * 3}px`);
  });

  it("marks another account's folder as an invalid target of a message drag, and its own as the target", () => {
    const front = { id: "1", fromName: "", fromEmail: "", subject: "", receivedAtMs: 0, isRead: false };
    useInboxStore.getState().startDraggingEmails(["1"], "a", front, 0, 0);
    useInboxStore.getState().setHoveredMailboxId("Projects", "b");
    renderTree("b");
    expect(rows()).toEqual([{ name: "Projects", indent: "6px", invalid: true, target: false }]);
    act(() => useInboxStore.getState().setHoveredMailboxId("Projects", "a"));
    renderTree("a");
    expect(rows().find((r) => r.name === "Projects")).toMatchObject({ invalid: false, target: true });
    act(() => useInboxStore.getState().setHoveredMailboxId("Trash", "a"));
    expect(rows().find((r) => r.name === "Trash")).toMatchObject({ invalid: true, target: false });
  });

  it("registers each row's box with its account for the drag hit tests", () => {
    renderTree("b");
    expect(getFolderRowMeta("Projects", "b")).toMatchObject({
      mailboxId: "Projects",
      accountId: "b",
      role: null,
    });
    expect(getFolderRowMeta("Projects", "a")).toBeNull();
    act(() => dom.root.render(null));
    expect(getFolderRowMeta("Projects", "b")).toBeNull();
  });
});
