import { describe, expect, it } from "vitest";

import { cjkBigramPhrase, cjkBigrams } from "./cjkBigrams";

describe("cjkBigrams", () => {
  it.each([
    ["a Japanese run between Latin words", "Tokyo 東京都に行く trip", "東京 京都 都に に行 行く"],
    ["katakana with its long-vowel mark", "メールサーバー", "メー ール ルサ サー ーバ バー"],
    ["two runs, each alone", "会議。資料", "会議 資料"],
    ["a lone character", "猫 cat", "猫"],
    ["no such script", "café résumé 123", ""],
  ])("writes %s", (_case, text, expected) => {
    expect(cjkBigrams(text)).toBe(expected);
  });

  it.each([
    ["東京都", "東京 京都"],
    ["京都", null],
    ["東京abc", null],
    ["tokyo", null],
  ])("reads the query word %s as %j", (word, expected) => {
    expect(cjkBigramPhrase(word)).toBe(expected);
  });
});
