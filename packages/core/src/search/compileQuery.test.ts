import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { COMPILE_CASES, QUERY_CASES_NOW } from "../testing/searchQueryCases";
import { compileQuery, hasFilters } from "./compileQuery";
import { parseQuery } from "./queryParser";

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(QUERY_CASES_NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

describe("compileQuery", () => {
  it.each(COMPILE_CASES)("$query", ({ query, expected }) => {
    expect(compileQuery(parseQuery(query))).toEqual(expected);
  });

  it("gives nothing for no tree", () => {
    expect(compileQuery(null)).toEqual({ matchExpr: null, where: {}, pureStructured: true });
  });

  it("writes inner double quotes doubled, so a value cannot close its string", () => {
    expect(compileQuery({ kind: "field", field: "subject", value: 'a" OR b' }).matchExpr).toBe(
      'subject:"a"" OR b"*',
    );
  });
});

describe("hasFilters", () => {
  it.each([
    ["invoice", false],
    ["is:unread", true],
    ["-is:starred", true],
    ["-invoice", true],
    ["-in:trash", true],
    ["before:2024-01-01", true],
    ["after:someday", false],
  ])("%s: %s", (query, expected) => {
    expect(hasFilters(compileQuery(parseQuery(query)).where)).toBe(expected);
  });
});
