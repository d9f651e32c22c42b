import { describe, expect, it } from "vitest";

import { avatarColorFor } from "../../../lib/accountAppearance";
import {
  attemptTime,
  attemptsLabel,
  draftView,
  effectiveSelection,
  enqueuedTime,
  firstBodyLine,
  listTime,
  outboxPill,
  recipientColor,
  recipientInitial,
  recipientLabel,
} from "./outboxModel";

describe("the outbox selection", () => {
  const rows = (...ids: number[]) => ids.map((id) => ({ id }));
  it.each([
    ["nothing listed", [], 3, null],
    ["nothing chosen yet", rows(4, 7), null, 4],
    ["the chosen row is still there", rows(4, 7), 7, 7],
    ["the chosen row was sent and left", rows(7, 9), 4, 7],
    ["the last row left", [], 7, null],
  ])("%s", (_, listed, chosen, expected) => {
    expect(effectiveSelection(listed, chosen)).toBe(expected);
  });
});

describe("status pills", () => {
  it.each([
    ["failed_hard", "error", "Failed"],
    ["sending", "syncing", "Sending"],
    ["pending", "offline", "Queued"],
    ["sent", "offline", "Queued"],
  ] as const)("%s → %s %s", (status, kind, label) => {
    expect(outboxPill(status)).toEqual({ kind, label });
  });
});

describe("the recipient of a queued draft", () => {
  it.each([
    ["a named recipient", { to: [{ email: "bo@x.org", name: "bo Lind" }] }, "bo Lind", "B"],
    ["an address only", { to: [{ email: "carl@x.org" }] }, "carl@x.org", "C"],
    ["blank entries are skipped", { to: [{ email: " " }, { email: "dee@x.org" }] }, "dee@x.org", "D"],
    ["no recipient", { to: [], subject: "Hi" }, "(no recipient)", "?"],
    ["a draft that is not an object", null, "(no recipient)", "?"],
  ])("%s", (_, draft, label, initial) => {
    const view = draftView(draft);
    expect(recipientLabel(view)).toBe(label);
    expect(recipientInitial(view)).toBe(initial);
  });

  it("colours the initial by the address, or by the subject when there is no recipient", () => {
    expect(recipientColor(draftView({ to: [{ email: "bo@x.org" }] }))).toBe(avatarColorFor("bo@x.org"));
    expect(recipientColor(draftView({ to: [], subject: "Plans" }))).toBe(avatarColorFor("Plans"));
  });
});

describe("list texts", () => {
  it.each([
    ["\n  \nFirst words\nsecond", "First words"],
    ["", ""],
    ["   ", ""],
  ])("first non-blank line of %j", (body, line) => {
    expect(firstBodyLine(body)).toBe(line);
  });

  it.each([
    [0, ""],
    [1, "1 attempt"],
    [2, "2 attempts"],
  ])("%i attempts", (count, text) => {
    expect(attemptsLabel(count)).toBe(text);
  });
});

describe("dates in the user's clock", () => {
  const now = new Date(2026, 11, 16, 15, 30).getTime();
  const locale = "en-US";
  it.each([
    ["today, 12-hour", new Date(2026, 11, 16, 9, 5), true, "9:05 AM"],
    ["today, 24-hour", new Date(2026, 11, 16, 21, 5), false, "21:05"],
    ["earlier this year", new Date(2026, 2, 3, 9, 5), true, "Mar 3"],
    ["last year", new Date(2025, 11, 31, 23, 0), false, "Dec 31, 2025"],
  ])("%s", (_, at, hour12, text) => {
    expect(listTime(at.getTime(), { now, hour12, locale })).toBe(text);
  });

  it("spells out the reader's enqueue and attempt times", () => {
    const at = new Date(2026, 11, 14, 18, 7).getTime();
    expect(enqueuedTime(at, { hour12: false, locale })).toBe("Mon, Dec 14, 18:07");
    expect(attemptTime(at, { hour12: true, locale })).toBe("Dec 14, 6:07 PM");
  });
});
