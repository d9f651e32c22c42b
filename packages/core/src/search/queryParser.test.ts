import { describe, expect, it } from "vitest";

import { parseQuery, queryHasStructuredOperators, queryNeedsEnvelopeSearch } from "./queryParser";
import { tokenizeQuery } from "./queryTokenizer";

describe("tokenizeQuery", () => {
  it.each([
    [
      "meet at 10:30",
      [
        ["word", "meet"],
        ["word", "at"],
        ["word", "10"],
        ["word", "30"],
      ],
    ],
    [
      "From:joe",
      [
        ["operator", "from"],
        ["word", "joe"],
      ],
    ],
    [
      "foo:bar",
      [
        ["word", "foo"],
        ["word", "bar"],
      ],
    ],
    ['-"a b" -x', [["negate"], ["phrase", "a b"], ["negate"], ["word", "x"]]],
    [
      "e-mail a-",
      [
        ["word", "e-mail"],
        ["word", "a-"],
      ],
    ],
    [
      "(a OR b) AND NOT c or",
      [
        ["open"],
        ["word", "a"],
        ["or"],
        ["word", "b"],
        ["close"],
        ["and"],
        ["not"],
        ["word", "c"],
        ["word", "or"],
      ],
    ],
    ['"unterminated phrase', [["phrase", "unterminated phrase"]]],
    // An operator's value is read whole, up to white space or a parenthesis.
    [
      "before:2024-03-09T00:00:00+01:00 x",
      [
        ["operator", "before"],
        ["word", "2024-03-09T00:00:00+01:00"],
        ["word", "x"],
      ],
    ],
    ["(subject:re:plan)", [["open"], ["operator", "subject"], ["word", "re:plan"], ["close"]]],
    [
      "from: joe",
      [
        ["operator", "from"],
        ["word", "joe"],
      ],
    ],
    ["::: :", []],
  ])("%j", (input, expected) => {
    const tokens = tokenizeQuery(input).map((t) =>
      "value" in t ? [t.type, t.value] : "name" in t ? [t.type, t.name] : [t.type],
    );
    expect(tokens).toEqual(expected);
  });

  it("always advances, whatever the input", () => {
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
    const alphabet = ['"', "(", ")", "-", ":", " ", "a", "OR", "from", "é", "\t", "*"];
    for (let n = 0; n < 2000; n++) {
      const input = Array.from({ length: 12 }, () => alphabet[Math.floor(random() * alphabet.length)]).join(
        "",
      );
      expect(tokenizeQuery(input).length).toBeLessThanOrEqual(input.length);
      parseQuery(input);
    }
  });
});

describe("parseQuery", () => {
  it("gives null for blank input", () => {
    expect(parseQuery("  \t ")).toBeNull();
  });

  it("binds AND tighter than OR", () => {
    expect(parseQuery("a OR b c")).toEqual({
      kind: "or",
      left: { kind: "bare", value: "a" },
      right: { kind: "and", left: { kind: "bare", value: "b" }, right: { kind: "bare", value: "c" } },
    });
  });

  it.each([
    ["is:Unread", { kind: "bare", value: "is:Unread" }],
    ["IS:unread", { kind: "flag", flag: "unread" }],
    ["has:attachment", { kind: "has", value: "attachment" }],
    ["has:pdf", { kind: "bare", value: "has:pdf" }],
    ["label:Work", { kind: "in", mailboxName: "Work" }],
    ["from: joe", { kind: "field", field: "from", value: "joe" }],
    ["to:", { kind: "field", field: "to", value: "" }],
    ["older:2w", { kind: "date", field: "older", value: "2w" }],
    ["-from:joe", { kind: "negate", child: { kind: "field", field: "from", value: "joe" } }],
    ["NOT account:a1", { kind: "negate", child: { kind: "account", value: "a1" } }],
    ["(a", { kind: "bare", value: "a" }],
  ])("%s", (input, expected) => {
    expect(parseQuery(input)).toEqual(expected);
  });

  it("keeps the words after a stray closing parenthesis", () => {
    expect(parseQuery("a ) b")).toEqual({
      kind: "and",
      left: { kind: "bare", value: "a" },
      right: { kind: "bare", value: "b" },
    });
  });
});

describe("engine choice", () => {
  it.each([
    ["invoice", false, false],
    ["invoice report", false, false],
    ["is:unread", true, true],
    ["-in:trash", true, true],
    ["is:Unread", false, false],
    ["-invoice", false, true],
    ["a OR b", false, true],
    ['"exact phrase"', false, true],
    ["subject:lunch", true, true],
    ["京都", false, true],
  ])("%s: operators %s, envelope search %s", (query, structured, envelope) => {
    expect(queryHasStructuredOperators(query)).toBe(structured);
    expect(queryNeedsEnvelopeSearch(query)).toBe(envelope);
  });
});
