import { describe, expect, it } from "vitest";

import { participantsForThread, moreLabel, shouldRenderDock } from "../FlaggedDock/flaggedThreadModel";
import {
  bodyToHtml,
  computeRemainingThreads,
  formatSentLabel,
  isAllCaughtUp,
  sentEntryFor,
} from "./focusAndReplyModel";

const who = (address: string, displayName: string | null = null) => ({ address, displayName });

describe("participantsForThread", () => {
  it.each([
    [
      "sender, then To, Cc and Bcc",
      { from: who("a@x.org", "Ann"), to: [who("b@x.org")], cc: [who("c@x.org")], bcc: [who("d@x.org")] },
      [who("a@x.org", "Ann"), who("b@x.org"), who("c@x.org"), who("d@x.org")],
    ],
    [
      "duplicates in any case keep the first, blanks and blank names go",
      {
        from: who(" A@x.org ", "  "),
        to: [who("a@X.org", "Later")],
        cc: [who("  ")],
        bcc: [who("e@x.org", " Eve ")],
      },
      [who("A@x.org"), who("e@x.org", "Eve")],
    ],
    ["a message without a sender", { from: who(""), to: [], cc: [], bcc: [] }, []],
  ])("%s", (_, row, participants) => {
    expect(participantsForThread(row)).toEqual(participants);
  });
});

describe("the dock's piles", () => {
  it.each([
    [[], [], false],
    [[1], [], true],
    [[], [1], true],
  ])("replyLater %j, pinned %j → drawn %s", (replyLater, pinned, drawn) => {
    expect(shouldRenderDock(replyLater, pinned)).toBe(drawn);
  });

  it.each([
    [3, ""],
    [4, "+1 more"],
    [5, "+2 more"],
  ])("%i threads → %j", (count, label) => {
    expect(moreLabel(count)).toBe(label);
  });
});

describe("formatSentLabel", () => {
  it.each([
    ["Budget", "Ann", "Re: Budget → Ann"],
    ["RE: Budget", "Ann", "RE: Budget → Ann"],
    ["  re:plans ", "bo@x.org", "re:plans → bo@x.org"],
    ["   ", "Ann", "Re: (no subject) → Ann"],
    ["Rebate", "Ann", "Re: Rebate → Ann"],
  ])("%j to %s", (subject, recipient, label) => {
    expect(formatSentLabel({ subject, recipient })).toBe(label);
  });

  it("names the sender by display name, else address", () => {
    const row = { accountId: "a1", threadId: "t", subject: "S" };
    expect(sentEntryFor({ ...row, from: who("a@x.org", "Ann") }).recipient).toBe("Ann");
    expect(sentEntryFor({ ...row, from: who("a@x.org", " ") }).recipient).toBe("a@x.org");
  });
});

describe("bodyToHtml", () => {
  it.each([
    ["a <b\nc", "<p>a &lt;b<br>c</p>"],
    ["&lt; stays text", "<p>&amp;lt; stays text</p>"],
    ["x > y & z", "<p>x &gt; y &amp; z</p>"],
    ["one\r\ntwo\n\nthree", "<p>one<br>two<br><br>three</p>"],
    ["", "<p></p>"],
  ])("%j", (text, html) => {
    expect(bodyToHtml(text)).toBe(html);
  });
});

describe("remaining threads", () => {
  const rows = [
    { accountId: "a1", threadId: "t1", id: "m1" },
    { accountId: "a2", threadId: "t1", id: "m2" },
    { accountId: "a1", threadId: "t2", id: "m3" },
    { accountId: "a1", threadId: "t2", id: "m4" },
  ];
  it.each([
    ["nothing sent", [], ["m1", "m2", "m3", "m4"], false],
    [
      "the same thread id in another account stays",
      [{ accountId: "a1", threadId: "t1" }],
      ["m2", "m3", "m4"],
      false,
    ],
    ["every row of a replied thread leaves", [{ accountId: "a1", threadId: "t2" }], ["m1", "m2"], false],
    [
      "all answered",
      [
        { accountId: "a1", threadId: "t1" },
        { accountId: "a2", threadId: "t1" },
        { accountId: "a1", threadId: "t2" },
      ],
      [],
      true,
    ],
  ])("%s", (_, sent, remaining, caughtUp) => {
    expect(computeRemainingThreads(rows, sent).map((row) => row.id)).toEqual(remaining);
    expect(isAllCaughtUp(rows, sent)).toBe(caughtUp);
  });

  it("is not caught up before anything was sent, even with nothing flagged", () => {
    expect(isAllCaughtUp([], [])).toBe(false);
  });
});
