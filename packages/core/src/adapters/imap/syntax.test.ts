import { describe, expect, it } from "vitest";

import { compactUidSet, flagList, quoteImapString, quoteMailbox } from "./syntax";

describe("command syntax", () => {
  it.each([
    ["INBOX", "INBOX"],
    ["Work/2024-Q1_final.v2", "Work/2024-Q1_final.v2"],
    ["Sent Items", '"Sent Items"'],
    ['say "hi"\\', '"say \\"hi\\"\\\\"'],
    ["", '""'],
  ])("quotes %j as %j", (value, quoted) => {
    expect(quoteImapString(value)).toBe(quoted);
  });

  it("quotes a mailbox after encoding it, so the command line stays ASCII", () => {
    expect(quoteMailbox("Entwürfe 2024")).toBe('"Entw&APw-rfe 2024"');
  });

  it("compacts a UID set", () => {
    expect(compactUidSet([5, 1, 2, 3, 9, 10])).toBe("1:3,5,9:10");
    expect(compactUidSet([7, 7])).toBe("7");
  });

  it.each(["\\Seen)", "$A B", "x\r\nA2 DELETE INBOX", "\\*", "ü"])("refuses the flag %j", (flag) => {
    expect(() => flagList(["\\Seen", flag])).toThrow("IMAP: refusing to send the invalid flag");
  });

  it("writes valid flags in parentheses", () => {
    expect(flagList(["\\Seen", "$ReplyLater"])).toBe("(\\Seen $ReplyLater)");
  });
});
