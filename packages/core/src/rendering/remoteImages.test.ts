import { describe, expect, it } from "vitest";

import { decodeHtmlAttribute } from "./htmlAttribute";
import { TRANSPARENT_GIF_DATA_URL as GIF } from "./placeholders";
import { extractRemoteImageUrls, rewriteRemoteImages, type RewriteRemoteImagesCtx } from "./remoteImages";

const ctx = (over: Partial<RewriteRemoteImagesCtx> = {}): RewriteRemoteImagesCtx => ({
  accountId: "a1",
  blobResolver: () => null,
  autoLoadEnabled: false,
  sessionOverrideLoad: false,
  ...over,
});

describe("decodeHtmlAttribute", () => {
  it.each([
    ["a&amp;b", "a&b"],
    ["&amp;lt;", "&lt;"],
    ["&LT;&Gt;&quot;&#39;&#X27;&#x27;", `<>"'''`],
    ["&nbsp;", "&nbsp;"],
  ])("%s -> %s", (input, expected) => expect(decodeHtmlAttribute(input)).toBe(expected));
});

describe("extractRemoteImageUrls", () => {
  it("reads img src and every srcset candidate, decoded, first seen once, http(s) only", () => {
    const html = `<img src="https://a/x.png?u=1&amp;v=2"><picture><source srcset="https://a/1.png 1x, HTTP://b/2.png 2x"></picture>
      <img src=https://a/bare.png><img src='cid:part1'><img src="data:image/png;base64,AA"><img src="https://a/x.png?u=1&v=2">
      <a href="https://a/link.png">l</a>`;
    expect(extractRemoteImageUrls(html)).toEqual([
      "https://a/x.png?u=1&v=2",
      "https://a/1.png",
      "HTTP://b/2.png",
      "https://a/bare.png",
    ]);
  });
});

describe("rewriteRemoteImages", () => {
  it.each<[string, string, Partial<RewriteRemoteImagesCtx>, string]>([
    [
      "blocks a quoted src",
      '<img src="https://t/p.gif" alt="x">',
      {},
      `<img data-original-src="https://t/p.gif" src="${GIF}" alt="x">`,
    ],
    [
      "blocks an unquoted src, written back double-quoted",
      "<img src=https://t/p.gif>",
      {},
      `<img data-original-src="https://t/p.gif" src="${GIF}">`,
    ],
    [
      "keeps cid and data",
      '<img src="cid:x"><img src="data:image/png;base64,AA">',
      {},
      '<img src="cid:x"><img src="data:image/png;base64,AA">',
    ],
    [
      "a blocked image loses its srcset",
      '<img src="https://t/a.png" srcset="https://t/b.png 2x">',
      {},
      `<img data-original-src="https://t/a.png" src="${GIF}">`,
    ],
    [
      "a remote srcset on a source goes while blocked",
      '<source srcset="https://t/a.png, data:image/png;base64,AA 2x">',
      {},
      "<source>",
    ],
    [
      "allowed without a proxy keeps live URLs",
      '<img src="https://t/a.png">',
      { autoLoadEnabled: true },
      '<img src="https://t/a.png">',
    ],
    [
      "a cached copy replaces src even while blocked, escaped",
      '<img src="https://t/a.png?x=1&amp;y=2">',
      {
        blobResolver: (url) =>
          url === "https://t/a.png?x=1&y=2"
            ? { kind: "inline-data-url", url: "data:image/png;base64,QQ" }
            : null,
      },
      '<img src="data:image/png;base64,QQ">',
    ],
    [
      "a proxy that signed only some blocks the others",
      '<img src="https://t/a.png"><img src="https://t/b.png">',
      {
        autoLoadEnabled: true,
        proxyResolver: (url) => (url.endsWith("a.png") ? "https://proxy/a?sig=1&k=2" : null),
      },
      `<img src="https://proxy/a?sig=1&amp;k=2"><img data-original-src="https://t/b.png" src="${GIF}">`,
    ],
    [
      "proxied srcset candidates, one unknown removes the attribute",
      '<source srcset="https://t/a.png 1x, https://t/b.png 2x">',
      { autoLoadEnabled: true, proxyResolver: (url) => (url.endsWith("a.png") ? "https://p/a" : null) },
      "<source>",
    ],
    [
      "cached srcset candidates rewritten and joined",
      "<img srcset='https://t/a.png 1x,https://t/b.png 2x'>",
      {
        blobResolver: (url) => ({
          kind: "inline-data-url",
          url: `data:image/png;base64,${url.slice(-5, -4)}`,
        }),
      },
      '<img srcset="data:image/png;base64,a 1x, data:image/png;base64,b 2x">',
    ],
  ])("%s", (_case, html, over, expected) => {
    expect(rewriteRemoteImages(html, ctx(over))).toBe(expected);
  });
});
