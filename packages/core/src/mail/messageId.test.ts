import { describe, expect, it } from "vitest";

import { AdapterError } from "../adapters/adapterError";
import { headerMessageId, messageIdKey, requireHeaderMessageId } from "./messageId";

describe("headerMessageId", () => {
  it.each([
    ["<a.b@example.com>", "<a.b@example.com>"],
    ["  <a@example.com> ", "<a@example.com>"],
    ["a@example.com", "<a@example.com>"],
    ["<a@example.com>\r\nBcc: victim@example.com", null],
    ["<a@example.com>\n", null],
    ["<a b@example.com>", null],
    ["<a<b@example.com>", null],
    ["<>", null],
    ["", null],
    ["<ä@example.com>", null],
    [null, null],
  ])("%j → %j", (value, expected) => {
    expect(headerMessageId(value)).toBe(expected);
  });

  it("refuses an unusable id as a permanent failure", () => {
    expect(requireHeaderMessageId("x@y", "imap")).toBe("<x@y>");
    const failure = (() => {
      try {
        return requireHeaderMessageId("<x@y>\r\nX-Evil: 1", "imap");
      } catch (err) {
        return err;
      }
    })();
    expect(failure).toBeInstanceOf(AdapterError);
    expect(failure).toMatchObject({ category: "permanent", provider: "imap" });
  });

  it.each([
    ["<a@b>", "a@b"],
    [" < a@b > ", "a@b"],
    ["<>", ""],
  ])("compares %j as %j", (value, key) => {
    expect(messageIdKey(value)).toBe(key);
  });
});
