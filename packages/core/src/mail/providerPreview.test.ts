import { describe, expect, it } from "vitest";

import { sanitizeProviderPreview } from "./providerPreview";

describe("sanitizeProviderPreview", () => {
  it.each([
    [null, ""],
    ["", ""],
    ["plain  text &amp; spaces ", "plain  text &amp; spaces "],
    ['<div class="x" style="a">Tom &amp; Jerry <meta name="viewport', "Tom & Jerry"],
    ["a<!-- hidden <b> -->b", "ab"],
    ["one<br>two", "one two"],
    ["&lt;b&gt; &quot;q&quot;&nbsp;x <i></i>", '<b> "q" x'],
    ["<p>&amp;lt; stays text</p>", "&lt; stays text"],
    ["<p>\n  spread \n\n out </p>", "spread out"],
  ])("%j → %j", (raw, expected) => {
    expect(sanitizeProviderPreview(raw)).toBe(expected);
  });
});
