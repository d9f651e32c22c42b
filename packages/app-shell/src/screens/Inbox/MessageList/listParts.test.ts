import { describe, expect, it } from "vitest";

import { inboxStoreInitialState } from "../../../stores/inboxStore";
import type { InboxState } from "../../../stores/inbox/inboxState";
import { planMessageDrag } from "./drag/messageDragSource";
import { email } from "./listFixtures";
import type { MessageListItem } from "./listItems";
import { bulkDeleteCaption, bulkDeleteFillPercent } from "./listStates";
import { lookaheadRange, placeholderRequests, scrollDirectionOf } from "./placeholderLookahead";
import { buildParticipantsList, SENDER_PALETTE, senderColor } from "./rowText";
import { scrollbarThumb, scrollTopForThumbDrag } from "./scrollbarGeometry";
import { itemOffsets, viewableRange } from "./virtualWindow";

const AT = new Date(2026, 2, 18, 9, 0);

describe("senderColor", () => {
  it.each([
    ["", SENDER_PALETTE[0]],
    // "a" hashes to 97: 97 % 8 = 1.
    ["a", SENDER_PALETTE[1]],
    ["A", SENDER_PALETTE[1]],
    ["bob@example.org", SENDER_PALETTE[5]],
    // Hashes to -1957275473: read as unsigned it is entry 7 (signed it would be -1, no entry).
    ["Someone@Example.com", SENDER_PALETTE[7]],
  ])("%j takes its palette entry from the hash", (address, colour) => {
    expect(senderColor(address)).toBe(colour);
  });
});

describe("buildParticipantsList", () => {
  it("keeps the first of each address or bare name, trimmed, and skips empty entries", () => {
    expect(
      buildParticipantsList(
        [{ email: "Ada@Example.org ", name: " Ada " }],
        [{ email: "ada@example.org", name: "Other" }, { email: "", name: "Grace" }, { email: " " }],
        [{ email: "", name: "grace" }, { email: "bob@example.org" }],
      ),
    ).toEqual([
      { email: "Ada@Example.org", name: "Ada" },
      { email: "", name: "Grace" },
      { email: "bob@example.org" },
    ]);
  });
});

describe("bulk-delete card", () => {
  it.each([
    [0, 200, 4, "0 of 200 messages"],
    [3, 200, 4, "3 of 200 messages"],
    [101, 200, 51, "101 of 200 messages"],
    [200, 200, 100, "200 of 200 messages"],
    [0, 0, 4, "0 of 0 messages"],
  ])("%i of %i fills %i %%", (completed, total, percent, caption) => {
    expect(bulkDeleteFillPercent(completed, total)).toBe(percent);
    expect(bulkDeleteCaption(completed, total)).toBe(caption);
  });
});

const placeholder = (id: string, accountId?: string): MessageListItem => ({
  kind: "placeholder",
  key: id,
  emailId: id,
  receivedAt: 0,
  ...(accountId ? { accountId } : {}),
});

describe("placeholder look-ahead", () => {
  it.each([
    [0, 5, "down"],
    [5, 0, "up"],
    [5, 6, "idle"],
    [6, 5, "idle"],
  ] as const)("a scroll from %i to %i is %s", (from, to, direction) => {
    expect(scrollDirectionOf(from, to)).toBe(direction);
  });

  it.each([
    ["down", 100, 110, { start: 111, end: 161 }],
    ["up", 100, 110, { start: 60, end: 110 }],
    ["idle", 100, 110, { start: 85, end: 136 }],
    ["down", 0, 5, { start: 6, end: 20 }],
    ["up", 0, 5, { start: 0, end: 5 }],
  ] as const)("%s from rows %i–%i looks at %o", (direction, first, last, range) => {
    expect(lookaheadRange(direction, first, last, 20 + (first === 100 ? 1000 : 0))).toEqual(range);
  });

  it("asks once per account, the placeholder's own or else the active one", () => {
    const items: MessageListItem[] = [
      placeholder("INBOX\u00001", "a"),
      placeholder("INBOX\u00001", "b"),
      { kind: "email", key: "e", email: email("e", AT) },
      placeholder("p3"),
      placeholder("far", "a"),
    ];
    expect(placeholderRequests(items, { first: 0, last: 3 }, "down", "active")).toEqual([
      { accountId: "a", visibleIds: ["INBOX\u00001"], lookaheadIds: ["far"] },
      { accountId: "b", visibleIds: ["INBOX\u00001"], lookaheadIds: [] },
      { accountId: "active", visibleIds: ["p3"], lookaheadIds: [] },
    ]);
    expect(placeholderRequests(items.slice(2, 3), { first: 0, last: 0 }, "idle", "active")).toEqual([]);
  });
});

describe("viewableRange", () => {
  const rows: MessageListItem[] = Array.from({ length: 10 }, (_, index) => ({
    kind: "email",
    key: `e${index}`,
    email: email(`e${index}`, AT),
  }));
  const offsets = itemOffsets(rows); // 72 px each

  it.each([
    [0, 144, { first: 0, last: 1 }],
    // 7 px of row 0 (under a tenth) and 7 px of row 2 (likewise).
    [65, 86, { first: 1, last: 1 }],
    // 8 px of row 0 count.
    [64, 80, { first: 0, last: 1 }],
    [10_000, 100, null],
  ])("from %i over %i px shows %o", (top, height, range) => {
    expect(viewableRange(offsets, top, height)).toEqual(range);
  });
});

describe("the list's scrollbar", () => {
  it.each([
    [500, 500, 0, null],
    [500, 1000, 0, { height: 250, top: 0 }],
    [500, 1000, 500, { height: 250, top: 250 }],
    // viewport² / content is tiny: the thumb stays 30 px tall.
    [500, 100_000, 99_500, { height: 30, top: 470 }],
  ])("viewport %i, content %i, at %i: %o", (viewport, content, top, thumb) => {
    expect(scrollbarThumb(viewport, content, top)).toEqual(thumb);
  });

  it("scrolls in proportion to the thumb's travel, within the content", () => {
    expect(scrollTopForThumbDrag(0, 125, 500, 1000)).toBe(250);
    expect(scrollTopForThumbDrag(250, -1000, 500, 1000)).toBe(0);
    expect(scrollTopForThumbDrag(250, 1000, 500, 1000)).toBe(500);
  });
});

describe("planMessageDrag", () => {
  const member = (id: string, accountId: string, threadId: string) =>
    email(id, AT, { accountId, threadId, subject: `S ${id}` });
  const thread = (accountId: string, threadId: string, ids: string[]): MessageListItem => {
    const emails = ids.map((id) => member(id, accountId, threadId));
    return {
      kind: "thread",
      key: `t-${accountId}-${threadId}`,
      accountId,
      group: {
        threadId,
        emails,
        latest: emails[emails.length - 1] ?? member("none", accountId, threadId),
        unreadCount: 0,
        totalCount: emails.length,
        participants: [],
        hasAttachments: false,
        preview: "",
        lastMessageAt: AT,
        isExpanded: false,
      },
    };
  };
  const items = [thread("a", "T1", ["1", "2"]), thread("b", "T1", ["1", "9"]), thread("a", "T2", ["3"])];
  const state = (patch: Partial<InboxState>) => ({ ...inboxStoreInitialState, ...patch }) as InboxState;
  const noSelection = { selectThread: () => undefined, setSelectedEmailId: () => undefined };

  it("drags only the grabbed account's selected threads", () => {
    const plan = planMessageDrag(
      { kind: "thread", accountId: "a", threadId: "T1" },
      items,
      state({
        selectedThreadRefs: [
          { accountId: "a", threadId: "T1" },
          { accountId: "b", threadId: "T1" },
          { accountId: "a", threadId: "T2" },
        ],
      }),
      noSelection,
    );
    expect(plan).toMatchObject({ accountId: "a", ids: ["1", "2", "3"], threadIds: ["T1", "T2"] });
    expect(plan?.front.id).toBe("2");
    expect(plan?.select).toBeUndefined();
  });

  it("drags just the grabbed thread, selecting it, when it is not among the selected ones", () => {
    const selected: string[] = [];
    const plan = planMessageDrag(
      { kind: "thread", accountId: "b", threadId: "T1" },
      items,
      state({ selectedThreadRefs: [{ accountId: "a", threadId: "T1" }] }),
      { ...noSelection, selectThread: (account, id) => selected.push(`${account}/${id}`) },
    );
    expect(plan).toMatchObject({ accountId: "b", ids: ["1", "9"], threadIds: ["T1"] });
    plan?.select?.();
    expect(selected).toEqual(["b/T1"]);
  });

  it("drags the multi-selection from a selected message, else the message alone", () => {
    const rows: MessageListItem[] = ["x", "y"].map((id) => ({
      kind: "email",
      key: id,
      email: email(id, AT),
    }));
    const source = { kind: "email", accountId: "acc", emailId: "y" } as const;
    expect(planMessageDrag(source, rows, state({ selectedEmailIds: ["x", "y"] }), noSelection)?.ids).toEqual([
      "x",
      "y",
    ]);
    expect(planMessageDrag(source, rows, state({ selectedEmailIds: ["x"] }), noSelection)?.ids).toEqual([
      "y",
    ]);
    expect(planMessageDrag({ ...source, accountId: "other" }, rows, state({}), noSelection)).toBeNull();
  });
});
