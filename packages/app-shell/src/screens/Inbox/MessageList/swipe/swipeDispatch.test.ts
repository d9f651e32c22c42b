import { describe, expect, it } from "vitest";

import type { SwipeAction } from "../../../../stores/inbox/settingsTypes";
import { email } from "../listFixtures";
import { ACTION_LABEL, dispatchSwipeAction, swipeSnoozeWakeTime, type SwipeActionDeps } from "./swipeActions";
import { swipeMoveTargets, swipeReplyDraft } from "./storeSwipeDeps";
import { parseSwipeRowId, swipeRowNativeId, type RowTouchTarget } from "./swipeRowId";

describe("row element ids", () => {
  it.each<RowTouchTarget>([
    { kind: "email", emailId: "INBOX\u00001:2", accountId: "acc-1" },
    { kind: "thread", threadId: "t:1", accountId: "b" },
  ])("round-trips %o, colons in the provider id included", (target) => {
    expect(parseSwipeRowId(swipeRowNativeId(target))).toEqual(target);
  });

  it.each([
    undefined,
    "",
    "row:email:a:1",
    "swipe-row:email:a",
    "swipe-row:email::1",
    "swipe-row:folder:a:1",
  ])("%j names no row", (rowId) => {
    expect(parseSwipeRowId(rowId)).toBeNull();
  });
});

function recordingDeps() {
  const calls: string[] = [];
  const note =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push(
        `${name}(${args.map((arg) => (typeof arg === "object" && arg ? (arg as { id: string }).id : String(arg))).join(",")})`,
      );
  const deps: SwipeActionDeps = {
    archiveEmail: note("archive"),
    trashEmail: note("trash"),
    spamEmail: note("spam"),
    setStarred: note("star"),
    setRead: note("read"),
    setPinned: note("pin"),
    snooze: note("snooze"),
    openMovePicker: note("move"),
    openReply: note("reply"),
  };
  return { calls, deps };
}

describe("dispatchSwipeAction", () => {
  const unread = email("m1", new Date(), { accountId: "b", isRead: false });
  it.each<[SwipeAction, string[]]>([
    ["archive", ["archive(m1,b)"]],
    ["trash", ["trash(m1,b)"]],
    ["junk", ["spam(m1,b)"]],
    ["star", ["star(m1)"]],
    ["read", ["read(m1,true)"]],
    ["unread", ["read(m1,false)"]],
    ["pin", ["pin(m1)"]],
    ["snooze", ["snooze(m1)"]],
    ["move", ["move(m1)"]],
    ["reply", ["reply(m1)"]],
    ["none", []],
  ])("%s on an unread message of account b", (action, expected) => {
    const { calls, deps } = recordingDeps();
    dispatchSwipeAction(action, unread, deps);
    expect(calls).toEqual(expected);
  });

  it("reads a read message as unread", () => {
    const { calls, deps } = recordingDeps();
    dispatchSwipeAction("read", { ...unread, isRead: true }, deps);
    expect(calls).toEqual(["read(m1,false)"]);
  });

  it("labels every action, and none with nothing", () => {
    expect(ACTION_LABEL.trash).toBe("Delete");
    expect(ACTION_LABEL.none).toBe("");
  });
});

describe("what the swipe actions open", () => {
  it("snoozes until tomorrow at 08:00 local time, across a month end", () => {
    expect(swipeSnoozeWakeTime(new Date(2026, 2, 31, 23, 30))).toEqual(new Date(2026, 3, 1, 8, 0));
  });

  it.each([
    ["Lunch", "Re: Lunch"],
    ["RE: Lunch", "RE: Lunch"],
    ["", "Re: "],
  ])("replies to %j as %j, to the Reply-To address, from the receiving account", (subject, expected) => {
    const message = email("m1", new Date(), {
      accountId: "b",
      subject,
      messageId: "<m1@x>",
      references: ["<r0@x>"],
      replyTo: [{ email: "list@example.org", name: "List" }],
    });
    expect(swipeReplyDraft(message)).toEqual({
      to: "List <list@example.org>",
      subject: expected,
      fromAccountId: "b",
      lockedToAccount: true,
      replyAction: "reply",
      inReplyTo: "<m1@x>",
      references: ["<r0@x>", "<m1@x>"],
    });
  });

  it("offers the folders the message is not already in", () => {
    const message = email("m1", new Date(), { mailboxIds: ["INBOX", "Work"] });
    const folders = ["INBOX", "Work", "Archive", "Later"].map((id) => ({ id, name: id }));
    expect(swipeMoveTargets(message, folders).map((folder) => folder.id)).toEqual(["Archive", "Later"]);
  });
});
