import { describe, expect, it } from "vitest";

import { sanitizeHtml } from "./resolverSanitize";

describe("resolver pass", () => {
  it.each<[string, string, string]>([
    ["script with content", "a<script>alert(1)</script>b", "ab"],
    ["upper-case script", "a<SCRIPT type=x>x</SCRIPT >b", "ab"],
    [
      "paired iframe, object, svg, form",
      "<iframe src=x>t</iframe><object>o</object><svg><a/></svg><form>f</form>k",
      "k",
    ],
    ["lone iframe and embed", "<iframe src=x><embed src=y/>k", "k"],
    [
      "meta refresh, quoted or bare",
      '<meta http-equiv="refresh" content="0;url=x"><meta http-equiv=Refresh content=0>k',
      "k",
    ],
    ["meta policy", "<meta http-equiv='Content-Security-Policy' content=\"x\">k", "k"],
    ["other meta stays", '<meta name="x">', '<meta name="x">'],
    [
      "stylesheet and preload links",
      '<link rel="stylesheet" href="h"><link rel=preload href=h><link rel="icon" href="i">',
      '<link rel="icon" href="i">',
    ],
    ["base tag", '<base href="https://evil/">k', "k"],
    [
      "event handlers in every quoting",
      `<img src="a.png" onerror="x()" onload='y' onclick=z>`,
      '<img src="a.png">',
    ],
    ["javascript with blanks before the colon", '<a href=" javascript :alert(1)">x</a>', "<a>x</a>"],
    ["vbscript and livescript", "<a href='vbscript:x'>v</a><a href=livescript:y>l</a>", "<a>v</a><a>l</a>"],
    [
      "poster and background too",
      '<video poster="javascript:x"></video><td background="javascript:y">',
      "<video></video><td>",
    ],
    [
      "non-image data on src",
      '<a href="data:text/html,x">d</a><img src="data:image/png;base64,AA">',
      '<a>d</a><img src="data:image/png;base64,AA">',
    ],
    [
      "clobbering names",
      '<form-like id="opener"><a name=\'top\'>t</a><p id="topic">',
      '<form-like><a>t</a><p id="topic">',
    ],
    [
      "@import always goes",
      "<style>@import url(https://x/a.css); p{color:red}</style>",
      "<style> p{color:red}</style>",
    ],
    [
      "a dark-scheme @media block with nested rules",
      "<style>a{}@media (prefers-color-scheme: dark){ @supports (x:y){ b{} } c{} }d{}</style>",
      "<style>a{}d{}</style>",
    ],
    [
      "an unbalanced dark block cuts to the end",
      "<style>a{}@media screen and (prefers-color-scheme:dark){b{</style>k",
      "<style>a{}</style>k",
    ],
    [
      "a light-scheme block stays",
      "<style>@media (prefers-color-scheme: light){a{}}</style>",
      "<style>@media (prefers-color-scheme: light){a{}}</style>",
    ],
    ["srcset survives", '<img srcset="https://x/a.png 2x">', '<img srcset="https://x/a.png 2x">'],
  ])("%s", (_case, input, expected) => {
    expect(sanitizeHtml(input)).toBe(expected);
  });

  it("gives empty text for empty input", () => {
    expect(sanitizeHtml("")).toBe("");
  });
});
