import { describe, expect, it, vi } from "vitest";

import type { Email } from "@corvanta/core/models/email";

import {
  computeThreadSummary,
  formatThreadSummary,
  groupEmailsByThread,
  moveThreadFocus,
  selectThreadEmailsAcrossFolders,
} from "./threadGrouping";
import { buildThreadGroupsForList, GROUPING_FAILED, mergeRowsWithPlaceholders } from "./threadListModel";
import { filterRowsToScope, parseUnifiedView, unifiedScopeIds, viewRole, VIEW_IDS } from "./unifiedViews";

function mail(id: string, at: number, fields: Partial<Email> = {}): Email {
  return {
    id,
    accountId: "a1",
    mailboxIds: [],
    threadId: "t1",
    messageId: "",
    inReplyTo: null,
    references: [],
    from: { email: `${id}@example.org` },
    to: [],
    cc: [],
    bcc: [],
    replyTo: [],
    subject: "Hello",
    preview: `preview ${id}`,
    bodyText: "",
    bodyHtml: "",
    receivedAt: new Date(at),
    sentAt: new Date(at),
    size: 1,
    isRead: true,
    isStarred: false,
    isDraft: false,
    providerDraftRef: null,
    replyLater: false,
    pinned: false,
    snoozedUntil: null,
    scheduledSendAt: null,
    attachments: [],
    attachmentCount: null,
    notability: null,
    bodyTextStripped: null,
    headers: {},
    ...fields,
  };
}

const NONE = new Set<string>();

describe("groupEmailsByThread", () => {
  it("counts a newer Sent reply from the pool but keeps the folder's own newest as the row", () => {
    const inbox = [mail("i1", 1_000, { isRead: false }), mail("i2", 2_000)];
    const [row, ...rest] = groupEmailsByThread(inbox, NONE, [
      mail("s1", 3_000, { from: { email: "Me@X.org " } }),
    ]);
    expect(rest).toEqual([]);
    expect(row).toMatchObject({ totalCount: 3, unreadCount: 1, preview: "preview i2" });
    expect(row?.latest.id).toBe("i2");
    expect(row?.lastMessageAt.getTime()).toBe(2_000);
    expect(row?.participants).toEqual(["me@x.org", "i2@example.org", "i1@example.org"]);
    expect(row?.emails.map((e) => e.id)).toEqual(["i1", "i2", "s1"]);
  });

  it("lets the trash's only member represent its thread and never makes a row of a pool-only thread", () => {
    const rows = groupEmailsByThread([mail("tr", 1_000)], new Set(["t1"]), [
      mail("newer", 5_000),
      mail("elsewhere", 9_000, { threadId: "t2" }),
    ]);
    expect(rows.map((r) => [r.threadId, r.latest.id, r.isExpanded])).toEqual([["t1", "tr", true]]);
  });

  it("keys a message without a thread id by its own id", () => {
    expect(groupEmailsByThread([mail("m9", 1, { threadId: "" })], NONE).map((r) => r.threadId)).toEqual([
      "m9",
    ]);
  });

  it.each([
    ["subject and no body", { subject: "Accepted: Lunch" }, true],
    ["subject and a calendar part", { subject: "declined: Lunch", preview: "x", attachmentCount: 1 }, true],
    [
      "a REPLY calendar part",
      { subject: "Re: Lunch", attachments: [{ contentType: "text/calendar; method=REPLY" } as never] },
      true,
    ],
    ["the subject only, with a body", { subject: "Tentative: Lunch", bodyText: "see you" }, false],
  ])("drops an automatic calendar reply (%s): %s", (_case, fields, dropped) => {
    const reply = mail("r", 2_000, {
      preview: "",
      ...fields,
      attachments:
        (fields as Partial<Email>).attachments?.map(
          (a) =>
            ({ ...a, filename: "invite.ics", size: 1, id: "x", inline: false, contentId: null }) as never,
        ) ?? [],
    });
    const rows = groupEmailsByThread([mail("m", 1_000), reply], NONE);
    expect(rows[0]?.totalCount).toBe(dropped ? 1 : 2);
    expect(groupEmailsByThread([reply], NONE)).toHaveLength(dropped ? 0 : 1);
  });
});

describe("buildThreadGroupsForList", () => {
  const a = [mail("a-old", 1_000), mail("a-new", 3_000)];
  const b = [mail("b-one", 2_000, { accountId: "a2" })];

  it("never merges equal thread ids of two accounts in a unified view", () => {
    const rows = buildThreadGroupsForList({
      emails: [...a, ...b],
      unified: true,
      threadingForAccount: () => true,
    });
    expect(rows.map((r) => [r.group.latest.accountId, r.group.totalCount])).toEqual([
      ["a1", 2],
      ["a2", 1],
    ]);
  });

  it("is the exact reverse when ascending with threading on, and oldest first with it off", () => {
    const emails = [
      mail("x", 1_000, { threadId: "x" }),
      mail("y", 2_000, { threadId: "y" }),
      mail("z", 3_000, { threadId: "z" }),
    ];
    const ids = (rows: ReturnType<typeof buildThreadGroupsForList>) => rows.map((r) => r.group.latest.id);
    const desc = ids(buildThreadGroupsForList({ emails, unified: false, threadingForAccount: () => true }));
    const asc = ids(
      buildThreadGroupsForList({
        emails,
        unified: false,
        threadingForAccount: () => true,
        sortDirection: "asc",
      }),
    );
    expect(asc).toEqual([...desc].reverse());
    const flat = buildThreadGroupsForList({
      emails: [...emails].reverse(),
      unified: false,
      threadingForAccount: () => false,
      sortDirection: "asc",
    });
    expect(ids(flat)).toEqual(["x", "y", "z"]);
    expect(flat.every((r) => !r.threadingEnabled)).toBe(true);
  });

  it("falls back to flat rows when grouping fails, and says so", () => {
    const warn = vi.fn();
    // The calendar-reply check reads the parts; the flat row only counts them.
    const parts = Object.assign([], {
      map: () => {
        throw new Error("boom");
      },
    });
    const rows = buildThreadGroupsForList({
      emails: [mail("bad", 1_000, { attachments: parts })],
      unified: false,
      threadingForAccount: () => true,
      warn,
    });
    expect(warn).toHaveBeenCalledWith(GROUPING_FAILED, expect.any(Error));
    expect(rows.map((r) => [r.group.latest.id, r.threadingEnabled])).toEqual([["bad", false]]);
  });
});

describe("mergeRowsWithPlaceholders", () => {
  it("drops hydrated placeholders and puts a row before a placeholder of the same time", () => {
    const merged = mergeRowsWithPlaceholders(
      [{ t: 30 }, { t: 20 }],
      (row) => row.t,
      [
        { kind: "placeholder", emailId: "p-same", receivedAt: 20, accountId: "a2" },
        { kind: "placeholder", emailId: "p-done", receivedAt: 25 },
        { kind: "envelope", emailId: "ignored", receivedAt: 99 },
        { kind: "placeholder", emailId: "p-old", receivedAt: 5 },
      ],
      new Set(["p-done"]),
    );
    expect(merged.map((m) => (m.kind === "row" ? m.row.t : m.emailId))).toEqual([30, 20, "p-same", "p-old"]);
    expect(merged[2]).toEqual({ kind: "placeholder", emailId: "p-same", receivedAt: 20, accountId: "a2" });
  });
});

describe("summaries and focus", () => {
  it.each([
    [[mail("one", 1)], "1 message · 1 participant"],
    [
      [
        mail("m1", 1, { isRead: false, to: [{ email: "B@x.org" }] }),
        mail("m2", 2, { isRead: false, cc: [{ email: "b@x.org" }, { email: "c@x.org" }] }),
      ],
      "2 messages · 2 unread · 4 participants",
    ],
  ])("formats %#", (emails, text) => {
    expect(formatThreadSummary(computeThreadSummary(emails))).toBe(text);
  });

  it.each([
    [null, "next", 3, 0],
    [null, "prev", 3, 2],
    [2, "next", 3, 2],
    [0, "prev", 3, 0],
    [9, "prev", 3, 1],
    [0, "next", 0, null],
  ] as const)("moves focus from %s %s over %i to %s", (current, direction, count, expected) => {
    expect(moveThreadFocus(current, direction, count)).toBe(expected);
  });

  it("orders a thread across folders oldest first", () => {
    const all = [mail("b", 2), mail("a", 2), mail("x", 1, { threadId: "other" })];
    expect(selectThreadEmailsAcrossFolders(all, "t1").map((e) => e.id)).toEqual(["a", "b"]);
  });
});

describe("unified views", () => {
  it.each([
    [VIEW_IDS["all-inboxes"], "all-inboxes", "inbox"],
    [VIEW_IDS.archive, "archive", "archive"],
    [VIEW_IDS.snoozed, "snoozed", null],
    ["__view__contacts", null, null],
    ["INBOX", null, null],
  ])("%s parses to %s with role %s", (id, view, role) => {
    expect(parseUnifiedView(id)).toBe(view);
    expect(viewRole(parseUnifiedView(id))).toBe(role);
  });

  it("scopes rows to the accounts not excluded", () => {
    const scope = unifiedScopeIds(["a", "b", "c"], new Set(["b"]));
    expect(scope).toEqual(["a", "c"]);
    expect(filterRowsToScope([{ accountId: "b" }, { accountId: "c" }], scope)).toEqual([{ accountId: "c" }]);
  });
});
