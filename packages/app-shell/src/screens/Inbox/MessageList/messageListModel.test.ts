import { describe, expect, it } from "vitest";

import type { Email } from "@corvanta/core/models/email";

import { messageListDateBucket } from "./dateBuckets";
import { email } from "./listFixtures";
import { buildMessageListItems } from "./listItems";
import {
  COUNT_SEPARATOR,
  folderListFooterState,
  inboxListPlaceholderState,
  messageCountParts,
} from "./listStates";
import { formatRowTimestamp, sanitizePreview, senderInitials } from "./rowText";
import { renderRange, itemOffsets } from "./virtualWindow";

// Wednesday 2026-03-18 10:00 local time; weeks from Monday.
const NOW = new Date(2026, 2, 18, 10, 0);
const MONDAY = 1;

describe("messageListDateBucket", () => {
  it.each([
    [new Date(2026, 2, 18, 0, 0), "TODAY"],
    [new Date(2026, 2, 17, 23, 59), "YESTERDAY"],
    [new Date(2026, 2, 16, 0, 0), "THIS WEEK"],
    [new Date(2026, 2, 15, 23, 59), "LAST WEEK"],
    [new Date(2026, 2, 9, 0, 0), "LAST WEEK"],
    [new Date(2026, 2, 8, 12, 0), "THIS MONTH"],
    [new Date(2026, 2, 1, 0, 0), "THIS MONTH"],
    [new Date(2026, 1, 28, 23, 0), "LAST MONTH"],
    [new Date(2026, 1, 1, 0, 0), "LAST MONTH"],
    [new Date(2026, 0, 31, 12, 0), "JANUARY 2026"],
    [new Date(2025, 10, 5, 12, 0), "NOVEMBER 2025"],
  ])("%s falls under %s", (date, label) => {
    expect(messageListDateBucket(date, NOW, MONDAY, "en-US").label).toBe(label);
  });

  it("has no THIS MONTH rows when last week began on or before the first of the month", () => {
    const early = new Date(2026, 2, 4, 10, 0); // Wednesday; last week began Monday 23 February
    expect(messageListDateBucket(new Date(2026, 2, 1, 0, 0), early, MONDAY).key).toBe("last-week");
    expect(messageListDateBucket(new Date(2026, 1, 22, 23, 0), early, MONDAY).key).toBe("last-month");
  });

  it("starts the week on the user's first weekday", () => {
    const sunday = new Date(2026, 2, 15, 12, 0);
    expect(messageListDateBucket(sunday, NOW, 0).key).toBe("this-week");
    expect(messageListDateBucket(sunday, NOW, MONDAY).key).toBe("last-week");
  });

  it("keys older months by year and zero-based month", () => {
    expect(messageListDateBucket(new Date(2025, 10, 5), NOW, MONDAY).key).toBe("m-2025-10");
  });
});

describe("list states", () => {
  it.each([
    [{ exhausted: true, walkComplete: true, backfillBusy: false }, "end"],
    [{ exhausted: true, walkComplete: true, backfillBusy: true }, "loading"],
    [{ exhausted: false, walkComplete: true, backfillBusy: false }, "loading"],
    [{ exhausted: true, walkComplete: false, backfillBusy: false }, "none"],
  ] as const)("footer %o is %s", (input, state) => {
    expect(folderListFooterState(input)).toBe(state);
  });

  const base = {
    bulkDeleting: false,
    loading: false,
    awaitingFirstSync: false,
    hasError: false,
    emailCount: 0,
    itemCount: 0,
  };
  it.each([
    [{ bulkDeleting: true, loading: true }, "bulk-delete"],
    [{ loading: true }, "skeleton"],
    [{ awaitingFirstSync: true }, "skeleton"],
    [{ awaitingFirstSync: true, emailCount: 3, itemCount: 3 }, "list"],
    [{ hasError: true }, "error"],
    [{}, "empty"],
    [{ emailCount: 1, itemCount: 2 }, "list"],
  ] as const)("body %o is %s", (patch, state) => {
    expect(inboxListPlaceholderState({ ...base, ...patch })).toBe(state);
  });

  it.each([
    [1, 0, "1 message · all read"],
    [5, 2, "5 messages · 2 unread"],
    [0, 0, "0 messages · all read"],
  ])("%i messages with %i unread read %s", (count, unread, text) => {
    expect(messageCountParts(count, unread).join(COUNT_SEPARATOR)).toBe(text);
  });
});

describe("row text", () => {
  it.each([
    [{ name: "Ada Lovelace", email: "ada@example.com" }, "AL"],
    [{ name: "Jean Claude van Damme", email: "j@example.com" }, "JD"],
    [{ name: "  cher ", email: "c@example.com" }, "C"],
    [{ email: "first.middle.last@example.com" }, "FL"],
    [{ email: "q@example.com" }, "Q"],
    [{ email: "bob@example.com" }, "BO"],
    [{ name: "—", email: "..__@example.com" }, "?"],
  ])("initials of %o are %s", (address, initials) => {
    expect(senderInitials(address)).toBe(initials);
  });

  it.each([
    ["", ""],
    ["plain & simple", "plain & simple"],
    ["<p>Hello&nbsp;<b>there</b></p>", "Hello there"],
    ["a &amp;lt; b", "a &amp;lt; b"],
    ["<i>a</i> &amp;lt; b", "a &lt; b"],
    ["<!-- hidden -->shown <a href='x'", "shown"],
    ["<p>x &lt;y&gt; &quot;z&quot;</p>", 'x <y> "z"'],
  ])("preview %j shows %j", (raw, shown) => {
    expect(sanitizePreview(raw)).toBe(shown);
  });

  it.each([
    [new Date(2026, 2, 18, 9, 5), false, "09:05"],
    [new Date(2026, 2, 18, 21, 5), true, "9:05 PM"],
    [new Date(2026, 2, 13, 8, 0), false, "Fri 08:00"],
    [new Date(2026, 2, 11, 8, 0), false, "Mar 11"],
    [new Date(2025, 11, 24, 8, 0), false, "Dec 24, 2025"],
  ])("%s (12h %s) is %s", (date, hour12, text) => {
    expect(formatRowTimestamp(date, hour12, NOW, "en-US")).toBe(text);
  });
});

describe("buildMessageListItems", () => {
  const emails = [
    email("t1", new Date(2026, 2, 18, 9, 0), { threadId: "T" }),
    email("a", new Date(2026, 2, 17, 9, 0)),
    email("t2", new Date(2026, 2, 16, 9, 0), { threadId: "T" }),
    email("b", new Date(2025, 10, 5, 9, 0)),
  ];
  const args = (patch: Partial<Parameters<typeof buildMessageListItems>[0]> = {}) => ({
    emails,
    placeholders: [],
    threaded: true,
    unified: false,
    threadingForAccount: () => true,
    expandedThreadIdsForAccount: () => undefined,
    hydratedIds: new Set(emails.map((e) => e.id)),
    sortDirection: "desc" as const,
    now: NOW,
    weekStart: MONDAY,
    locale: "en-US",
    ...patch,
  });

  it("emits a separator whenever the bucket changes and a thread row per conversation", () => {
    const { items, order } = buildMessageListItems(args());
    expect(items.map((item) => item.key)).toEqual([
      "sep-today",
      "t-T",
      "sep-yesterday",
      "t-a",
      "sep-m-2025-10",
      "t-b",
    ]);
    expect(order).toEqual(["t1", "a", "b"]);
  });

  it("follows an expanded thread with its members, newest first", () => {
    const { items, order } = buildMessageListItems(
      args({ expandedThreadIdsForAccount: () => new Set(["T"]) }),
    );
    expect(items.slice(1, 4).map((item) => item.key)).toEqual(["t-T", "c-t1", "c-t2"]);
    expect(order).not.toContain("t2");
  });

  it("reverses rows and separators when sorted oldest first", () => {
    const flat = args({ threaded: false });
    const desc = buildMessageListItems(flat).items.map((item) => item.key);
    const asc = buildMessageListItems({ ...flat, sortDirection: "asc" }).items.map((item) => item.key);
    expect(desc).toEqual([
      "sep-today",
      "t1",
      "sep-yesterday",
      "a",
      "sep-this-week",
      "t2",
      "sep-m-2025-10",
      "b",
    ]);
    expect(asc).toEqual([
      "sep-m-2025-10",
      "b",
      "sep-this-week",
      "t2",
      "sep-yesterday",
      "a",
      "sep-today",
      "t1",
    ]);
  });

  it("reverses equal-time threads exactly when sorted oldest first", () => {
    const at = new Date(2026, 2, 18, 9, 0);
    const tied = [email("z", at), email("y", at), email("x", new Date(2026, 2, 18, 8, 0))];
    const keys = (direction: "asc" | "desc") =>
      buildMessageListItems(args({ emails: tied, sortDirection: direction }))
        .items.filter((item) => item.kind === "thread")
        .map((item) => item.key);
    expect(keys("asc")).toEqual([...keys("desc")].reverse());
  });

  it("keys rows by account in unified views, where provider ids repeat", () => {
    const twin = [
      email("INBOX\u00001", NOW, { accountId: "one" }),
      email("INBOX\u00001", NOW, { accountId: "two" }),
    ];
    const { items } = buildMessageListItems(
      args({ emails: twin, unified: true, threaded: false, hydratedIds: new Set() }),
    );
    const keys = items.filter((item) => item.kind === "email").map((item) => item.key);
    expect(new Set(keys).size).toBe(2);
  });

  it("keeps a placeholder's key for the envelope that replaces it, and drops placeholders already hydrated", () => {
    const placeholder = {
      kind: "placeholder" as const,
      emailId: "p",
      receivedAt: new Date(2026, 2, 18, 8).getTime(),
    };
    const before = buildMessageListItems(args({ threaded: false, placeholders: [placeholder] }));
    expect(before.items.map((item) => item.key)).toContain("p");
    const arrived = [...emails, email("p", new Date(placeholder.receivedAt))];
    const after = buildMessageListItems(
      args({
        threaded: false,
        emails: arrived,
        placeholders: [placeholder],
        hydratedIds: new Set(arrived.map((e) => e.id)),
      }),
    );
    expect(after.items.filter((item) => item.key === "p").map((item) => item.kind)).toEqual(["email"]);
  });
});

describe("renderRange", () => {
  const rows = Array.from({ length: 10_000 }, (_, index) => ({
    kind: "email" as const,
    key: String(index),
    email: {} as Email,
  }));
  const offsets = itemOffsets(rows);

  it.each([0, 72 * 5_000 + 30, 72 * 9_990])(
    "scrolled to %i covers a 500 px viewport with a bounded window",
    (top) => {
      const { start, end } = renderRange(offsets, top, 500);
      expect(offsets[start]).toBeLessThanOrEqual(Math.max(0, top - 1_000));
      expect(offsets[end]).toBeGreaterThanOrEqual(Math.min(72 * 10_000, top + 1_500));
      expect(end - start).toBeLessThanOrEqual(Math.ceil(2_500 / 72) + 2);
    },
  );
});
