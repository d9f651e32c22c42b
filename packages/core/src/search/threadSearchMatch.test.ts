import { describe, expect, it } from "vitest";

import { toThreadSearchMatch } from "./threadSearchMatch";

describe("toThreadSearchMatch", () => {
  it.each([
    ["invoice", '"invoice"*'],
    ["  quarterly   report ", '"quarterly"* "report"*'],
    ["joe@example.org", '"joe@example.org"*'],
    ['say "hello', '"say"* "hello"*'],
    ['ab"cd', '"abcd"*'],
    ["re-send", '"re-send"*'],
    ["Größe café", '"Größe"* "café"*'],
    ["東京 2024", '"東京"* "2024"*'],
    ["invoice -- ...", '"invoice"*'],
    ["", null],
    ["  ", null],
    ['"" -- ?! ()', null],
  ])("%j gives %j", (raw, expected) => {
    expect(toThreadSearchMatch(raw)).toBe(expected);
  });
});
