import { describe, expect, it } from "vitest";

import { buildAddressIndexString } from "./addressIndexString";
import { htmlToText } from "./htmlToText";

describe("htmlToText", () => {
  it.each([
    ["<p>Hello</p><p>world</p>", "Hello\n\nworld"],
    ["a<br>b<br/>c", "a\nb\nc"],
    ["<div>x</div><div></div><div></div><div>y</div>", "x\n\ny"],
    ['<span class="a">in</span><b>line</b>', "inline"],
    ["<style>p { color: red }</style><SCRIPT type=x>alert('<p>')</script >text", "text"],
    ["<script>a</scripts>b</script/>c", "c"],
    ["<script>never closed <p>gone", ""],
    ["keep<!-- <p>hidden</p> -->this", "keepthis"],
    [
      "Tom &amp; Jerry &LT;3 &nbsp;&hellip;&mdash;&ndash; &ldquo;q&rdquo; &lsquo;s&rsquo; &apos;&quot;",
      "Tom & Jerry <3 …—– “q” ‘s’ '\"",
    ],
    // Numeric references that name no character read as U+FFFD, as a browser reads them.
    ["&#65;&#8364; &#0; &#1114112; &#55296; &unknown; &#x41;", "A€ \ufffd \ufffd \ufffd &unknown; A"],
    ["caf&eacute; &Eacute;t&eacute; na&iuml;ve", "café Été naïve"],
    ["&#xE9;&#XE8; &#233; &euro;&pound;&yen; &alpha;&Omega; &check;", "éè é €£¥ αΩ ✓"],
    ["caf&eacute au lait &copy 2024", "café au lait © 2024"],
    ["&amp;lt;p&amp;gt;", "&lt;p&gt;"],
    ["&lt;b&gt;bold&lt;/b&gt; x &lt; y", "bold x < y"],
    ["text <a href='x'", "text"],
    ["a\tb    c\r\nd\re", "a b c\nd\ne"],
    ["New text\nOn Mon, 1 Jan 2024, Ann wrote:\n> old\nmore old", "New text"],
    ["Reply\n-----Original Message-----\nFrom: x", "Reply"],
    ["mine\n> quoted\n>> deeper\nmine too", "mine\nmine too"],
    ["Only once upon a time", "Only once upon a time"],
    [`On ${"x".repeat(201)} wrote: kept`, `On ${"x".repeat(201)} wrote: kept`],
  ])("%j", (html, expected) => {
    expect(htmlToText(html)).toBe(expected);
  });

  it.each([
    ["unclosed scripts", "<script>".repeat(100_000)],
    ["unclosed comments", "<!--".repeat(100_000)],
    ["open tags", "<a".repeat(200_000)],
    ["entity starts", "&#".repeat(200_000) + "&a".repeat(200_000)],
    ["reply headers without an end", "On ".repeat(200_000)],
    ["closing tags of raw text", "<style>" + "</style ".repeat(100_000)],
  ])("finishes on hostile markup: %s", (_, html) => {
    expect(typeof htmlToText(html)).toBe("string");
  });
});

describe("buildAddressIndexString", () => {
  it("writes name and address, the address alone without a name, each text once", () => {
    expect(
      buildAddressIndexString([
        { email: "ann@x.org", name: "Ann Lee" },
        { email: "bob@y.org" },
        { email: "ann@x.org", name: "Ann Lee" },
        { email: "ann@x.org" },
        { email: "" },
      ]),
    ).toBe("Ann Lee ann@x.org bob@y.org ann@x.org");
  });
});
