// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import DOMPurify from "dompurify";

import { sanitizeHtml as resolverPass } from "@corvanta/core/rendering/resolverSanitize";

import { allowListDisplayHtml } from "./allowListSanitizer";
import { HOSTILE_BODIES, unsafeParts } from "./fixtures/hostileBodies";
import { purifyDisplayHtml } from "./purifySanitizer";
import { sanitizeHtml } from "./sanitizeHtml";

const stages = {
  "display sanitiser": (html: string, allow: boolean) =>
    sanitizeHtml(html, { blockRemoteContent: true, allowRemoteOverride: allow }).html,
  "allow-list fallback": (html: string, allow: boolean) => allowListDisplayHtml(html, !allow).html,
  "resolver pass, then display sanitiser": (html: string, allow: boolean) =>
    sanitizeHtml(resolverPass(html), { blockRemoteContent: true, allowRemoteOverride: allow }).html,
};

describe.each(Object.entries(stages))("%s", (_stage, clean) => {
  it.each(HOSTILE_BODIES.map((body) => [body.name, body] as const))("%s", (_name, body) => {
    const out = clean(body.html, body.allowRemote ?? false);
    for (const pattern of body.absent) expect(out).not.toMatch(pattern);
    for (const pattern of body.present ?? []) expect(out).toMatch(pattern);
    const parsed = new DOMParser().parseFromString(`<!doctype html><body>${out}`, "text/html");
    expect(unsafeParts(parsed)).toEqual([]);
  });
});

describe("display sanitiser", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    DOMPurify.removeAllHooks();
  });

  it("gives an empty fragment with zero counts for empty input", () => {
    expect(sanitizeHtml("", { blockRemoteContent: true })).toEqual({
      html: "",
      stripped: {
        scripts: 0,
        eventHandlers: 0,
        jsUris: 0,
        remoteImages: 0,
        remoteLinks: 0,
        forms: 0,
        metaRefresh: 0,
      },
    });
  });

  it("counts what it stripped, per call", () => {
    const html =
      '<script>x</script><img src="https://t.example/a.png" onerror="x"><a href="javascript:x">j</a><a href="https://l.example/">l</a><form></form><meta http-equiv="refresh" content="0">';
    const first = sanitizeHtml(html, { blockRemoteContent: true }).stripped;
    expect(first).toEqual({
      scripts: 1,
      eventHandlers: 1,
      jsUris: 1,
      remoteImages: 1,
      remoteLinks: 1,
      forms: 1,
      metaRefresh: 1,
    });
    expect(sanitizeHtml(html, { blockRemoteContent: true }).stripped).toEqual(first);
  });

  it("keeps blocking per call: alternating calls never see each other's choice", () => {
    const html = '<img src="https://t.example/a.png">';
    const blocked = () => sanitizeHtml(html, { blockRemoteContent: true }).html;
    const allowed = () => sanitizeHtml(html, { blockRemoteContent: true, allowRemoteOverride: true }).html;
    const results = [blocked(), allowed(), blocked(), allowed()];
    expect(results.map((r) => r.includes("data-original-src"))).toEqual([true, false, true, false]);
    // Only exactly true overrides.
    expect(
      sanitizeHtml(html, { blockRemoteContent: true, allowRemoteOverride: "yes" as unknown as boolean }).html,
    ).toContain("data-original-src");
  });

  it("leaves the shared DOMPurify alone: another module's hook neither runs here nor is removed", () => {
    const foreign = vi.fn();
    DOMPurify.addHook("uponSanitizeAttribute", foreign);
    sanitizeHtml('<p class="a">x</p>', { blockRemoteContent: true });
    expect(foreign).not.toHaveBeenCalled();
    DOMPurify.sanitize('<p class="a">x</p>');
    expect(foreign).toHaveBeenCalled();
  });

  it("leaves no hook behind when a hook throws, and the next call is clean", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const hostile = { toString: () => '<img src="https://t.example/a.png">' };
    const setAttribute = vi.spyOn(Element.prototype, "setAttribute").mockImplementationOnce(() => {
      throw new Error("hook failed");
    });
    // The hook throws inside DOMPurify; the allow-list sanitiser answers instead.
    const fallback = sanitizeHtml(String(hostile), { blockRemoteContent: true });
    expect(fallback.html).toContain("data-original-src");
    setAttribute.mockRestore();
    expect(purifyDisplayHtml('<img src="https://t.example/a.png">', false).html).toBe(
      '<img src="https://t.example/a.png">',
    );
    expect(error).not.toHaveBeenCalled();
  });

  it("keeps leading style elements of the fragment", () => {
    expect(sanitizeHtml("<style>p{color:red}</style><p>x</p>", { blockRemoteContent: true }).html).toBe(
      "<style>p{color:red}</style><p>x</p>",
    );
  });
});
