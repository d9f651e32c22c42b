import { describe, expect, it } from "vitest";

import { normalizeSubject, REPLY_FORWARD_PREFIXES } from "./normalizeSubject";

describe("normalizeSubject", () => {
  it.each([
    ["Re: Fwd: [list] Hello", "hello"],
    ["AW(2): Hello", "hello"],
    ["Re[3]: Hello", "hello"],
    ["RE : Hello", "hello"],
    ["re:Hello", "hello"],
    ["[tag] Re: Hello", "hello"],
    ["Reading list", "reading list"],
    ["Fwdx: Hello", "fwdx: hello"],
    ["Re Hello", "re hello"],
    ["  Hello   big\tworld  ", "hello big world"],
    ["Re: ", ""],
    ["", ""],
  ])("%j → %j", (subject, expected) => {
    expect(normalizeSubject(subject)).toBe(expected);
  });

  it.each(REPLY_FORWARD_PREFIXES.map((prefix) => [prefix]))("removes %s:", (prefix) => {
    expect(normalizeSubject(`${prefix.toUpperCase()}: Hello`)).toBe("hello");
  });

  it("stops after sixteen passes", () => {
    expect(normalizeSubject(`${"Re: ".repeat(16)}Hello`)).toBe("hello");
    expect(normalizeSubject(`${"Re: ".repeat(17)}Hello`)).toBe("re: hello");
  });
});
