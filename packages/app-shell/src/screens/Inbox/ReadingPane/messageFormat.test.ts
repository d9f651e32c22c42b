import { describe, expect, it } from "vitest";

import { folderLabel, messageTime, recipientsLine, subjectLine } from "./messageFormat";

describe("reading pane texts", () => {
  it.each([
    ["  Hello  ", "Hello"],
    ["", "(no subject)"],
    ["   ", "(no subject)"],
  ])("subject %j reads %j", (subject, shown) => {
    expect(subjectLine(subject)).toBe(shown);
  });

  it.each([
    [[], "to (unknown)"],
    [
      [
        { address: "a@x.test", displayName: " Ann " },
        { address: "b@x.test", displayName: null },
      ],
      "to Ann, b@x.test",
    ],
  ])("recipients %j read %j", (to, shown) => {
    expect(recipientsLine(to)).toBe(shown);
  });

  it("falls back to Folder for an unknown mailbox", () => {
    expect(folderLabel(null, "Ada")).toBe("Folder · Ada");
    expect(folderLabel("INBOX", "Ada")).toBe("INBOX · Ada");
  });

  it.each([
    ["24h", "Dec 15, 2026, 18:30"],
    ["12h", "Dec 15, 2026, 6:30 PM"],
  ] as const)("formats the time on a %s clock", (format, shown) => {
    const at = new Date(2026, 11, 15, 18, 30).getTime();
    expect(messageTime(at, format, "en-US").replace(/\u202f/g, " ")).toBe(shown);
  });
});
