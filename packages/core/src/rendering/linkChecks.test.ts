import { readFileSync } from "node:fs";

import { describe, expect, it } from "vitest";

import {
  formatLinkConfirmUrlPreview,
  interceptLinkClick,
  visibleUrlDiffers,
  webPlainBodyFallback,
} from "./linkClick";
import { detectLinkMismatch } from "./linkMismatch";
import { registrableDomain } from "./registrableDomain";

describe("registrable domains agree with the system's public suffix list", () => {
  const list = new Set(
    readFileSync("/usr/share/publicsuffix/public_suffix_list.dat", "utf8")
      .split("\n")
      .map((line) => line.trim()),
  );
  it.each<[string, string, string | null]>([
    ["co.uk", "www.shop.example.co.uk", "example.co.uk"],
    ["com.au", "a.b.com.au", "b.com.au"],
    ["github.io", "evil.github.io", "evil.github.io"],
    ["pages.dev", "x.y.pages.dev", "y.pages.dev"],
    ["*.ck", "a.b.ck", "a.b.ck"],
    ["!www.ck", "x.www.ck", "www.ck"],
    ["*.kawasaki.jp", "x.y.kawasaki.jp", "x.y.kawasaki.jp"],
    ["!city.kawasaki.jp", "a.city.kawasaki.jp", "city.kawasaki.jp"],
    ["co.uk", "co.uk", null],
  ])("rule %s: %s -> %s", (rule, host, expected) => {
    expect(list.has(rule)).toBe(true);
    expect(registrableDomain(host)).toBe(expected);
  });
});

describe("detectLinkMismatch", () => {
  it.each<[string, string, string, string | null]>([
    [
      "text names another site",
      "https://paypal.com/login",
      "https://paypa1-login.example/x",
      "link-mismatch",
    ],
    ["bare host text for another site", "www.bank.co.uk", "https://bank.example.co.uk/", "link-mismatch"],
    ["same registrable domain", "https://www.example.com", "https://login.example.com/a", null],
    ["a label is no claim", "Click here", "https://other.example/", null],
    ["IPv4 literal, whatever the text", "Click here", "http://192.168.1.20/x", "ip-literal-href"],
    ["IPv4 in one number", "x", "http://3232235796/", "ip-literal-href"],
    ["IPv4 in hex groups", "x", "http://0xC0.0xA8.1.20/", "ip-literal-href"],
    ["IPv6 literal", "x", "http://[::1]/", "ip-literal-href"],
    [
      "percent-encoded host even when the text matches",
      "https://example.com",
      "https://exa%6Dple.com/",
      "obfuscated-url",
    ],
    ["a mailto is not checked", "https://a.example", "mailto:b@c.example", null],
    ["an unparsable href", "https://a.example", "http://", null],
    ["an empty href", "https://a.example", "", null],
    ["a host without a registrable domain", "https://a.example.com", "https://localhost/", null],
  ])("%s", (_case, text, href, kind) => {
    expect(detectLinkMismatch(text, href)?.kind ?? null).toBe(kind);
  });
});

describe("link clicks", () => {
  it.each<[string, string, string]>([
    ["javascript:alert(1)", "x", "blocked"],
    ["file:///etc/passwd", "x", "blocked"],
    ["", "x", "blocked"],
    ["not a url", "x", "blocked"],
    ["https://a.example/", "https://a.example/", "open"],
    ["mailto:a@b.example", "a@b", "open"],
    ["https://evil.example/", "https://bank.example/", "confirm"],
  ])("%s is %s", (href, text, kind) => {
    expect(interceptLinkClick(text, href).kind).toBe(kind);
  });

  it("cuts a preview to the limit, never below 20", () => {
    expect(formatLinkConfirmUrlPreview(`  ${"a".repeat(200)}  `)).toEqual({
      text: `${"a".repeat(180)}...`,
      truncated: true,
    });
    expect(formatLinkConfirmUrlPreview("a".repeat(30), 5)).toEqual({
      text: `${"a".repeat(20)}...`,
      truncated: true,
    });
    expect(formatLinkConfirmUrlPreview(" short ")).toEqual({ text: "short", truncated: false });
  });

  it("calls URL text that differs from its href out, ignoring case", () => {
    expect(visibleUrlDiffers("HTTPS://A.example/", "https://a.example/")).toBe(false);
    expect(visibleUrlDiffers("https://a.example/", "https://b.example/")).toBe(true);
    expect(visibleUrlDiffers("Click", "https://b.example/")).toBe(false);
  });

  it.each<[string, string, string | null]>([
    ["text", "preview", "text"],
    ["  ", "preview", "preview"],
    ["", " ", null],
  ])("plain fallback of %j / %j", (bodyText, preview, expected) => {
    expect(webPlainBodyFallback({ bodyText, preview })).toBe(expected);
  });
});
