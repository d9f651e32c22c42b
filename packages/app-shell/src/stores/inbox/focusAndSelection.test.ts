import { beforeEach, describe, expect, it } from "vitest";

import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";

import { inboxStoreInitialState, useInboxStore } from "../inboxStore";
import {
  selectionStateAfterRemovingEmails,
  selectionStateAfterRemovingEmailsWithNext,
  type SelectionFields,
} from "./selectionModel";

const store = () => useInboxStore.getState();

function connect(id: string) {
  const adapter = new FakeEmailAdapter({ accountId: id });
  useInboxStore.setState((s) => ({
    accounts: [
      ...s.accounts,
      {
        account: {
          id,
          provider: "google",
          email: `${id}@gmail.example`,
          displayName: id,
          identities: [],
          tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "" },
          session: null,
        },
        adapter,
        syncSkipUntil: null,
        capabilities: { mail: true, calendar: false, contacts: false },
      },
    ],
  }));
  return adapter;
}

beforeEach(() => useInboxStore.setState(inboxStoreInitialState, true));

describe("focus", () => {
  it("treats the same mailbox id of two accounts as two focuses and clears the selection", () => {
    connect("g1");
    const second = connect("g2");
    store().setFocusedMailboxId("INBOX", "g1");
    store().setSelectedEmailId("m1");
    store().selectThread("g1", "t1");
    store().setFocusedMailboxId("INBOX", "g2");
    expect(store()).toMatchObject({
      focusedMailboxId: "INBOX",
      focusedAccountIdOfMailbox: "g2",
      selectedEmailId: null,
      selectedThreadId: null,
      selectedThreadRefs: [],
      adapter: second,
      lastActiveAccountId: "g2",
    });
  });

  it("closes the full-column reader when the current folder is chosen again, keeping the selection", () => {
    connect("g1");
    store().setFocusedMailboxId("INBOX", "g1");
    store().setSelectedEmailId("m1");
    store().setListOnlyReaderOpen(true);
    store().setFocusedMailboxId("INBOX", "g1");
    expect(store()).toMatchObject({ listOnlyReaderOpen: false, selectedEmailId: "m1" });
  });

  it("gives a view no owner, keeps the active adapter and collapses the previous folder's threads", () => {
    const adapter = connect("g1");
    store().setFocusedMailboxId("INBOX", "g1");
    store().toggleThreadExpansion("g1", "INBOX", "t1");
    store().setFocusedMailboxId("__view__all-inboxes", "g1");
    expect(store()).toMatchObject({ focusedAccountIdOfMailbox: null, adapter });
    // A view does not collapse; leaving for another real folder does.
    expect(store().expandedThreadIdsByMailbox.has("g1|INBOX")).toBe(true);
    store().setFocusedMailboxId("INBOX", "g1");
    store().setFocusedMailboxId("Work", "g1");
    expect(store().expandedThreadIdsByMailbox.has("g1|INBOX")).toBe(false);
  });
});

describe("selection", () => {
  const order = ["a", "b", "c", "d", "e"];

  it("selects only the clicked row on a shift-click without an anchor", () => {
    store().extendSelectionTo("c", order);
    expect(store()).toMatchObject({ selectedEmailIds: ["c"], selectedEmailId: "c", selectionAnchorId: "c" });
  });

  it("ranges in list order from an anchor below the target, focused on the target", () => {
    store().setSelectedEmailId("d");
    store().extendSelectionTo("b", order);
    expect(store()).toMatchObject({
      selectedEmailIds: ["b", "c", "d"],
      selectedEmailId: "b",
      selectionAnchorId: "d",
    });
  });

  it("moves the focus to the last of the others when the focused message is ctrl-clicked off", () => {
    store().setSelectedEmailId("a");
    store().toggleSelectionOf("b");
    store().toggleSelectionOf("c");
    store().toggleSelectionOf("c");
    expect(store()).toMatchObject({
      selectedEmailIds: ["a", "b"],
      selectedEmailId: "b",
      selectionAnchorId: "c",
    });
  });

  it.each([
    ["with no selection selects the first row", null, "next", "a"],
    ["at the last row stays", "e", "next", "e"],
    ["at the first row going back stays", "a", "prev", "a"],
    ["steps to the neighbour", "b", "next", "c"],
    ["from a row not in the list selects the first", "zz", "prev", "a"],
  ] as const)("list navigation %s", (_case, selected, direction, expected) => {
    store().setCurrentListOrder(order);
    store().setSelectedEmailId(selected);
    if (direction === "next") store().selectNextInList();
    else store().selectPrevInList();
    expect(store().selectedEmailId).toBe(expected);
  });

  it("keeps the list order's reference when the same order is published again", () => {
    store().setCurrentListOrder(order);
    const published = store().currentListOrder;
    store().setCurrentListOrder([...order]);
    expect(store().currentListOrder).toBe(published);
  });
});

describe("selection helpers", () => {
  const base: SelectionFields = {
    selectedEmailId: "b",
    selectedEmailIds: ["a", "b", "c"],
    selectionAnchorId: "a",
    selectedThreadId: "t",
    selectedThreadAccountId: "x",
    selectedThreadRefs: [{ accountId: "x", threadId: "t" }],
  };

  it.each([
    ["no ids: unchanged", [], base],
    [
      "the focus: the first remaining becomes it",
      ["b"],
      {
        ...base,
        selectedEmailId: "a",
        selectedEmailIds: ["a", "c"],
        selectedThreadId: null,
        selectedThreadAccountId: null,
        selectedThreadRefs: [],
      },
    ],
    [
      "everything: nothing is left",
      ["a", "b", "c"],
      {
        ...base,
        selectedEmailId: null,
        selectedEmailIds: [],
        selectedThreadId: null,
        selectedThreadAccountId: null,
        selectedThreadRefs: [],
      },
    ],
  ])("removing %s", (_case, removed, expected) => {
    expect(selectionStateAfterRemovingEmails(base, removed)).toEqual(expected);
  });

  it("moves focus, anchor and thread to the successor when the focused message goes", () => {
    const single = { ...base, selectedEmailIds: ["b"], selectionAnchorId: "b" };
    expect(
      selectionStateAfterRemovingEmailsWithNext(single, ["b"], "c", { accountId: "x", threadId: "t2" }),
    ).toEqual({
      selectedEmailId: "c",
      selectedEmailIds: ["c"],
      selectionAnchorId: "c",
      selectedThreadId: "t2",
      selectedThreadAccountId: "x",
      selectedThreadRefs: [{ accountId: "x", threadId: "t2" }],
    });
    expect(selectionStateAfterRemovingEmailsWithNext(base, ["zz"], "c")).toEqual({
      ...base,
      selectedEmailIds: ["a", "b", "c"],
    });
  });
});
