import { afterEach, describe, expect, it } from "vitest";

import type { Mailbox } from "@corvanta/core/models/mailbox";

import { avatarColorFor, avatarLetterFor, AVATAR_PALETTE } from "./accountAppearance";
import {
  clearAccountRows,
  computeReorderedAccountIds,
  computeReorderedAccountIdsFromVisibleDrag,
  hitTestAccountDropIndex,
  registerAccountRow,
  sortSidebarItemIds,
  UNIFIED_INBOX_ORDER_ID as U,
} from "./accountOrder";
import { canBeginFolderReorder, isValidEmailDropTarget } from "./dropRules";
import { buildLabelDisplay, isAssignableLabelMailbox } from "./labelUtils";
import {
  aggregateUnread,
  canExcludeFromUnified,
  isUnifiedEligibleAccount,
  mailAccountsForUnified,
} from "./unifiedInclusion";

const caps = (mail: boolean) => ({ mail, calendar: false, contacts: false });

describe("unified inclusion", () => {
  it.each([
    [{ capabilities: caps(true) }, true],
    [{ capabilities: caps(false) }, false],
    [{ capabilities: caps(false), locked: true }, false],
    [{ capabilities: { ...caps(true), mail: undefined as unknown as boolean }, locked: true }, true],
  ])("eligible %o → %s", (entry, expected) => {
    expect(isUnifiedEligibleAccount(entry)).toBe(expected);
  });

  it("keeps store order and never excludes the last included account", () => {
    const entries = [
      { id: "a", capabilities: caps(true) },
      { id: "cal", capabilities: caps(false) },
      { id: "b", capabilities: caps(true) },
    ];
    expect(mailAccountsForUnified(entries).map((e) => e.id)).toEqual(["a", "b"]);
    expect(canExcludeFromUnified(["a", "b"], new Set(), "a")).toBe(true);
    expect(canExcludeFromUnified(["a", "b"], new Set(["b"]), "a")).toBe(false);
    expect(canExcludeFromUnified(["a", "b"], new Set(["b"]), "b")).toBe(true);
  });

  it("sums unread of one role, leaving out excluded accounts", () => {
    const mailboxes: Pick<Mailbox, "accountId" | "role" | "unreadCount">[] = [
      { accountId: "a", role: "inbox", unreadCount: 3 },
      { accountId: "b", role: "inbox", unreadCount: 4 },
      { accountId: "b", role: "archive", unreadCount: 9 },
    ];
    expect(aggregateUnread(mailboxes, "inbox")).toBe(7);
    expect(aggregateUnread(mailboxes, "inbox", new Set(["b"]))).toBe(3);
    expect(aggregateUnread(mailboxes, "archive")).toBe(9);
  });
});

describe("sidebar order and reordering", () => {
  it.each([
    ["unified first when unlisted and default", [], true, [U, "a", "b"]],
    ["unified last when not default", [], false, ["a", "b", U]],
    ["the stored order wins", ["b", U, "a"], true, ["b", U, "a"]],
    ["unlisted ids follow the listed", ["b"], false, ["b", "a", U]],
  ])("%s", (_, order, unifiedDefault, expected) => {
    expect(sortSidebarItemIds(["a", "b", U], order, unifiedDefault)).toEqual(expected);
  });

  it.each([
    ["b above the unified row", ["a", "b"], [], [U, "a", "b"], "b", 0, ["b", U, "a"]],
    ["a below b", ["a", "b"], [], [U, "a", "b"], "a", 3, [U, "b", "a"]],
    ["unchanged slot", ["a", "b"], ["a", "b", U], ["a", "b", U], "a", 1, ["a", "b", U]],
    [
      "a hidden calendar account between two mail accounts",
      ["a", "cal", "b"],
      ["a", "cal", "b", U],
      [U, "a", "b"],
      "a",
      3,
      // The hidden account travels behind the one it followed.
      [U, "b", "a", "cal"],
    ],
  ])("sidebar drop: %s", (_, accountIds, accountOrder, visible, accountId, toIndex, expected) => {
    expect(
      computeReorderedAccountIdsFromVisibleDrag({
        accountIds,
        accountOrder,
        visibleAccountIds: visible,
        accountId,
        toIndex,
        includeUnifiedInbox: true,
      }),
    ).toEqual(expected);
  });

  it("moves a companion with its owner", () => {
    expect(
      computeReorderedAccountIdsFromVisibleDrag({
        accountIds: ["a", "b", "acal"],
        accountOrder: ["a", "b", "acal"],
        visibleAccountIds: ["a", "b"],
        accountId: "a",
        toIndex: 2,
        includeUnifiedInbox: false,
        companionOwnerOf: (id) => (id === "acal" ? "a" : null),
      }),
    ).toEqual(["b", "a", "acal"]);
  });

  it.each([
    ["first to last of three", "a", 3, ["b", "c", "a"]],
    ["last to first", "c", 0, ["c", "a", "b"]],
    ["unknown id keeps the order", "z", 0, ["a", "b", "c"]],
    ["index clamped", "a", 99, ["b", "c", "a"]],
  ])("whole-list reorder: %s", (_, accountId, toIndex, expected) => {
    expect(
      computeReorderedAccountIds({
        accountIds: ["a", "b", "c"],
        accountOrder: ["gone", "a"],
        accountId,
        toIndex,
        includeUnifiedInbox: false,
      }),
    ).toEqual(expected);
  });

  describe("drop index", () => {
    afterEach(clearAccountRows);
    it.each([
      [10, 0],
      [29, 0],
      [31, 1],
      [55, 2],
      [200, 3],
    ])("y %i → %i", (y, index) => {
      ["a", "b", "c"].forEach((id, i) => registerAccountRow({ accountId: id, top: 10 + i * 20, height: 40 }));
      registerAccountRow({ accountId: "a", top: 10, height: 40 });
      expect(hitTestAccountDropIndex(y, ["a", "b", "c"])).toBe(index);
    });
    it("is null without known rows", () => {
      expect(hitTestAccountDropIndex(10, ["a"])).toBeNull();
    });
  });
});

describe("account colours and letters", () => {
  it.each([
    ["", AVATAR_PALETTE[0]],
    ["a", AVATAR_PALETTE[97 % 12]],
    // 31-based hash overflows 32 bits: the unsigned value picks the colour.
    ["zzzzzzzzzzzz", AVATAR_PALETTE[Number(BigInt.asUintN(32, hashOf("zzzzzzzzzzzz")) % 12n)]],
  ])("colour of %j", (id, colour) => {
    expect(avatarColorFor(id)).toBe(colour);
  });

  it("prefers a non-blank override", () => {
    expect(avatarColorFor("a", "  #123456 ")).toBe("#123456");
    expect(avatarColorFor("a", "  ")).toBe(AVATAR_PALETTE[97 % 12]);
  });

  it.each([
    ["Émile", "mile@x", "M"],
    ["", "zoe@x", "Z"],
    ["  9 lives", "x", "9"],
    ["—", "—@—", "?"],
    [null, null, "?"],
  ])("letter of %j / %j → %s", (name, email, letter) => {
    expect(avatarLetterFor(name, email)).toBe(letter);
  });
});

function hashOf(text: string): bigint {
  let h = 0n;
  for (const c of text) h = BigInt.asIntN(32, h * 31n + BigInt(c.charCodeAt(0)));
  return h;
}

describe("drop rules and labels", () => {
  it.each([
    [{ accountId: "a", role: null }, "a", true],
    [{ accountId: "a", role: "inbox" as const }, "a", true],
    [{ accountId: "a", role: "trash" as const }, "a", false],
    [{ accountId: "b", role: null }, "a", false],
  ])("message drop on %o from %s → %s", (mailbox, source, expected) => {
    expect(isValidEmailDropTarget(mailbox, source)).toBe(expected);
  });

  it("starts a folder drag only when no drag runs", () => {
    expect(canBeginFolderReorder({ draggingMailboxId: null, draggingEmailIds: null })).toBe(true);
    expect(canBeginFolderReorder({ draggingMailboxId: "x", draggingEmailIds: null })).toBe(false);
    expect(canBeginFolderReorder({ draggingMailboxId: null, draggingEmailIds: ["1"] })).toBe(false);
  });

  it("labels: STARRED and role folders are not assignable; display trims, dedupes and counts", () => {
    expect(isAssignableLabelMailbox({ id: "STARRED", role: null })).toBe(false);
    expect(isAssignableLabelMailbox({ id: "Work", role: null })).toBe(true);
    expect(isAssignableLabelMailbox({ id: "INBOX", role: "inbox" })).toBe(false);
    expect(buildLabelDisplay([" a", "a", "", "b", "c"], 2)).toEqual({ visible: ["a", "b"], overflow: 1 });
    expect(() => buildLabelDisplay(["a"], 0)).toThrow("buildLabelDisplay: maxVisible must be at least 1");
  });
});
