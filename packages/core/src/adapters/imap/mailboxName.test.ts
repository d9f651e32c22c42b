import { describe, expect, it } from "vitest";

import { decodeMailboxName, encodeMailboxName } from "./mailboxName";

describe("modified UTF-7 mailbox names", () => {
  it.each([
    ["INBOX", "INBOX"],
    ["~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"],
    ["Tom & Jerry", "Tom &- Jerry"],
    ["Entwürfe", "Entw&APw-rfe"],
    ["😀", "&2D3eAA-"],
    ["line\r\nbreak", "line&AA0ACg-break"],
  ])("%j is %j on the wire and back", (name, wire) => {
    expect(encodeMailboxName(name)).toBe(wire);
    expect(decodeMailboxName(wire)).toBe(name);
  });

  it("keeps a listed name that is not valid modified UTF-7 as sent", () => {
    expect(decodeMailboxName("Odd &@@- name")).toBe("Odd &@@- name");
  });
});
