import { describe, expect, it } from "vitest";

import {
  collapsedCardLabel,
  initiallyExpanded,
  messageIcons,
  showMoreText,
  threadMembers,
  threadSummaryLine,
  threadViewItems,
  truncatePreview,
  type ThreadMember,
} from "./threadViewModel";

function member(id: string, at: number, extra: Partial<ThreadMember> = {}): ThreadMember {
  return {
    id,
    accountId: "a1",
    threadId: "t1",
    from: { address: `${id}@example.test`, displayName: null },
    to: [{ address: "me@example.test", displayName: "Me" }],
    cc: [],
    subject: "Plans",
    preview: "",
    receivedAt: at,
    isRead: true,
    isStarred: false,
    isDraft: false,
    inReplyTo: null,
    attachmentCount: 0,
    ...extra,
  };
}

/** The view as text: "c:id" collapsed, "E:id" expanded, "+N" the fold link. */
function shape(members: ThreadMember[], opened: string | null, revealed = false): string[] {
  const expanded = initiallyExpanded(members, opened);
  return threadViewItems(members, expanded, revealed).map((item) =>
    item.kind === "more" ? `+${item.hidden}` : `${item.mode === "expanded" ? "E" : "c"}:${item.email.id}`,
  );
}

const seven = (unread: readonly string[] = ["m7"]) =>
  Array.from({ length: 7 }, (_, i) =>
    member(`m${i + 1}`, (i + 1) * 1000, { isRead: !unread.includes(`m${i + 1}`) }),
  );

describe("thread layout", () => {
  it.each([
    ["7 messages opened on the latest, only it unread", seven(), "m7", false, ["c:m1", "c:m2", "+4", "E:m7"]],
    [
      "the same thread once revealed",
      seven(),
      "m7",
      true,
      ["c:m1", "c:m2", "c:m3", "c:m4", "c:m5", "c:m6", "E:m7"],
    ],
    [
      "an unread message in the middle ends the folded run",
      seven(["m5", "m7"]),
      "m7",
      false,
      ["c:m1", "c:m2", "+2", "E:m5", "c:m6", "E:m7"],
    ],
    [
      "a run of three stays unfolded",
      seven(["m4", "m7"]),
      "m7",
      false,
      ["c:m1", "c:m2", "c:m3", "E:m4", "c:m5", "c:m6", "E:m7"],
    ],
    [
      "the opened message is expanded as well",
      seven(),
      "m1",
      false,
      ["E:m1", "c:m2", "c:m3", "c:m4", "c:m5", "c:m6", "E:m7"],
    ],
    ["a single message", [member("solo", 1)], "solo", false, ["E:solo"]],
  ])("%s", (_case, members, opened, revealed, expected) => {
    expect(shape(members, opened, revealed)).toEqual(expected);
  });

  it.each([
    [1, "Show 1 more message"],
    [4, "Show 4 more messages"],
  ])("names %i hidden messages", (hidden, text) => {
    expect(showMoreText(hidden)).toBe(text);
  });
});

describe("thread members", () => {
  const trash = "Trash";
  const memberships = new Map([
    ["m1", ["INBOX"]],
    ["m2", [trash]],
    ["m3", ["Sent"]],
  ]);
  const rows = [member("m3", 3), member("m1", 1), member("m2", 2)];

  it.each([
    ["leave trashed copies out, oldest first", { viewingTrash: false }, ["m1", "m3"]],
    ["keep them while the user looks at trash", { viewingTrash: true }, ["m1", "m2", "m3"]],
    ["keep them while memberships load", { viewingTrash: false, memberships: null }, ["m1", "m2", "m3"]],
    [
      "keep them when the account has no trash",
      { viewingTrash: false, trashMailboxId: null },
      ["m1", "m2", "m3"],
    ],
  ])("%s", (_case, overrides, expected) => {
    const members = threadMembers({ rows, memberships, trashMailboxId: trash, ...overrides });
    expect(members.map((row) => row.id)).toEqual(expected);
  });

  it("shows a thread that lives only in trash", () => {
    const onlyTrash = new Map([
      ["m1", [trash]],
      ["m2", [trash]],
    ]);
    const members = threadMembers({
      rows: [member("m2", 2), member("m1", 1)],
      memberships: onlyTrash,
      trashMailboxId: trash,
      viewingTrash: false,
    });
    expect(members.map((row) => row.id)).toEqual(["m1", "m2"]);
  });

  it("orders equal times by id and leaves automatic calendar replies out", () => {
    const members = threadMembers({
      rows: [member("b", 5), member("a", 5), member("rsvp", 6, { subject: "Accepted: Plans", preview: "" })],
      memberships: null,
      trashMailboxId: null,
      viewingTrash: false,
    });
    expect(members.map((row) => row.id)).toEqual(["a", "b"]);
  });
});

describe("threadSummaryLine", () => {
  const ann = { address: "Ann@Example.test", displayName: "Ann" };
  const bob = { address: "bob@example.test", displayName: null };
  it.each([
    ["a single message has none", [member("m1", 1)], null],
    [
      "counts distinct lower-cased addresses over senders, To and Cc",
      [
        member("m1", 1, { from: ann, to: [bob] }),
        member("m2", 2, { from: bob, to: [{ ...ann, address: "ann@example.test" }], cc: [bob] }),
      ],
      "2 messages · 2 participants",
    ],
    [
      "names the unread ones, in the singular too",
      [member("m1", 1, { from: ann, to: [ann] }), member("m2", 2, { from: ann, to: [ann], isRead: false })],
      "2 messages · 1 unread · 1 participant",
    ],
  ])("%s", (_case, members, expected) => {
    expect(threadSummaryLine(members)).toBe(expected);
  });
});

describe("collapsed card text", () => {
  it.each([
    ["short text as it is", "Hello there", "Hello there"],
    ["exactly 100 characters", "x".repeat(100), "x".repeat(100)],
    ["101 characters cut to 99 and an ellipsis", "y".repeat(101), `${"y".repeat(99)}…`],
    ["trailing blanks before the cut trimmed", `${"z".repeat(95)}    and more text`, `${"z".repeat(95)}…`],
  ])("truncatePreview keeps %s", (_case, text, expected) => {
    expect(truncatePreview(text)).toBe(expected);
  });

  it.each([
    ["Fwd: news", true],
    ["  FW: news", true],
    ["fwd:news", true],
    ["Re: Fwd: news", false],
    ["Forward planning", false],
  ])("reads %j as forwarded: %s", (subject, forwarded) => {
    expect(messageIcons({ subject, inReplyTo: null, isStarred: false }, false).forwarded).toBe(forwarded);
  });

  it.each([
    [
      "an unread message with every icon",
      { unread: true, icons: { replied: true, forwarded: true, attachment: true, starred: true } },
      "unread, Ann, Mar 3, See you then, replied, forwarded, has attachment, starred",
    ],
    [
      "a read message without icons",
      { unread: false, icons: { replied: false, forwarded: false, attachment: false, starred: false } },
      "Ann, Mar 3, See you then",
    ],
    [
      "a message whose preview is not known yet",
      {
        unread: false,
        snippet: "",
        icons: { replied: true, forwarded: false, attachment: false, starred: false },
      },
      "Ann, Mar 3, replied",
    ],
  ])("labels %s", (_case, input, expected) => {
    expect(collapsedCardLabel({ sender: "Ann", date: "Mar 3", snippet: "See you then", ...input })).toBe(
      expected,
    );
  });
});
