import { describe, expect, it, vi } from "vitest";

import type { Attachment } from "../models/attachment";
import { darkenBackground, lightenText } from "./darkRemap";
import { isForwardSubject } from "./forwardSubject";
import { htmlContentHash } from "./htmlContentHash";
import { bytesToDataUrl, sniffImageMime } from "./imageBytes";
import { inlineCids } from "./inlineCids";
import { asMessageFontChoice, messageFontCssStack, messageFontTextFamily } from "./messageFonts";
import { frameContentSecurityPolicy, wrapInPaperCard } from "./paperCard";
import { TRANSPARENT_PNG_DATA_URL } from "./placeholders";
import { prepareEmailHtmlForDisplay } from "./prepareEmailHtml";
import { stripOwnTrackingPixels } from "./trackingPixels";

describe("prepareEmailHtmlForDisplay", () => {
  it("hoists live styles ahead of the body and leaves commented ones dead", () => {
    const html = `<!DOCTYPE html><html><head><!--[if mso]><style>.mso{}</style><![endif]--><style>a{}</style></head>
      <body class="x"> <p>Hi</p><style>b{}</style> </body></html>`;
    expect(prepareEmailHtmlForDisplay(html)).toBe("<style>a{}</style>\n<style>b{}</style><p>Hi</p>");
  });

  it.each([
    ["a fragment is untouched", "<p>x</p><!-- c -->", "<p>x</p><!-- c -->"],
    [
      "a head without body tags keeps everything after comment removal",
      "<head><title>t</title></head><p>x</p><!--c-->",
      "<head><title>t</title></head><p>x</p>",
    ],
    [
      "only styles when the body is empty",
      "<html><style>a{}</style><body>  </body></html>",
      "<style>a{}</style>",
    ],
    ["the last body end tag closes", "<html><body>a</body>b</body></html>", "a</body>b"],
  ])("%s", (_case, input, expected) => {
    expect(prepareEmailHtmlForDisplay(input)).toBe(expected);
  });
});

describe("inlineCids", () => {
  const part = (id: string, contentId: string): Attachment => ({
    id,
    filename: `${id}.png`,
    contentType: "image/png",
    size: 1,
    inline: true,
    contentId,
  });

  it("resolves each distinct id once, in parallel, keeping the quote; unknown and failing ids become the pixel", async () => {
    const resolve = vi.fn(async (a: Attachment) => {
      if (a.id === "bad") throw new Error("gone");
      return `data:image/png;base64,${a.id}`;
    });
    const html = `<img src="cid:logo@x"><img SRC='CID:logo@x'><img src="cid:nope"><img src="cid:broken">`;
    const out = await inlineCids(html, [part("one", "<logo@x>"), part("bad", "broken")], resolve);
    expect(resolve).toHaveBeenCalledTimes(2);
    expect(out).toBe(
      `<img src="data:image/png;base64,one"><img SRC='data:image/png;base64,one'>` +
        `<img src="${TRANSPARENT_PNG_DATA_URL}"><img src="${TRANSPARENT_PNG_DATA_URL}">`,
    );
  });

  it("gives the pixel for everything after an abort and leaves a body without cid references alone", async () => {
    const controller = new AbortController();
    controller.abort();
    const resolve = vi.fn(async () => "data:x");
    expect(await inlineCids('<img src="cid:a">', [part("a", "a")], resolve, controller.signal)).toBe(
      `<img src="${TRANSPARENT_PNG_DATA_URL}">`,
    );
    expect(resolve).not.toHaveBeenCalled();
    expect(await inlineCids("<img src=cid:a>", [], resolve)).toBe("<img src=cid:a>");
  });
});

describe("isForwardSubject", () => {
  it.each<[string, boolean]>([
    ["Fwd: news", true],
    ["  FW : news", true],
    ["WG: Termin", true],
    ["Fwd: Re: x", true],
    ["Re: Fwd: x", false],
    ["Forward planning", false],
    ["TR:x", true],
    ["", false],
  ])("%j -> %s", (subject, expected) => expect(isForwardSubject(subject)).toBe(expected));
});

describe("dark remap", () => {
  it.each<[string, string | null]>([
    ["rgb(255, 255, 255)", "hsl(0, 0%, 12%)"],
    ["rgb(250, 249, 248)", "hsl(30, 10%, 12%)"],
    ["rgba(255, 255, 255, 0)", null],
    ["rgb(255, 0, 0)", null],
    ["rgb(120, 120, 120)", null],
    ["transparent", null],
  ])("background %s -> %s", (color, expected) => expect(darkenBackground(color)).toBe(expected));

  it.each<[string, string | null]>([
    ["rgb(0, 0, 0)", "hsl(0, 0%, 88%)"],
    ["rgba(26, 26, 26, 0)", "hsl(0, 0%, 88%)"],
    ["rgb(0, 0, 200)", null],
    ["rgb(200, 200, 200)", null],
  ])("text %s -> %s", (color, expected) => expect(lightenText(color)).toBe(expected));
});

describe("message fonts", () => {
  it("maps choices to stacks, an unknown one to the system stack", () => {
    expect(messageFontCssStack("serif")).toMatch(/^Georgia/);
    expect(messageFontCssStack("comic")).toMatch(/^system-ui/);
    expect(asMessageFontChoice("mono")).toBe("mono");
    expect(asMessageFontChoice(3)).toBeNull();
    expect(messageFontTextFamily("system")).toBeUndefined();
  });
});

describe("image bytes", () => {
  const bytes = (...values: (number | string)[]) =>
    Uint8Array.from(
      values.flatMap((v) => (typeof v === "string" ? [...v].map((c) => c.charCodeAt(0)) : [v])),
    );
  it.each<[string, Uint8Array, string | null]>([
    ["png", bytes(0x89, "PNG\r\n", 0x1a, "\n", 0), "image/png"],
    ["jpeg", bytes(0xff, 0xd8, 0xff, 0xe0), "image/jpeg"],
    ["gif", bytes("GIF89a"), "image/gif"],
    ["webp", bytes("RIFF", 0, 0, 0, 0, "WEBP"), "image/webp"],
    ["heic", bytes(0, 0, 0, 0, "ftypheic"), "image/heic"],
    ["avif", bytes(0, 0, 0, 0, "ftypavif"), "image/avif"],
    ["bmp", bytes("BM", 0, 0), "image/bmp"],
    ["icon", bytes(0, 0, 1, 0), "image/x-icon"],
    ["svg is never sniffed", bytes("<svg xmlns"), null],
    ["too short", bytes(0x89, "P"), null],
  ])("%s", (_case, data, expected) => expect(sniffImageMime(data)).toBe(expected));

  it("replaces a generic type with the sniffed one and keeps a given one", () => {
    expect(bytesToDataUrl(bytes("GIF89a"), " Application/Octet-Stream ")).toBe(
      "data:image/gif;base64,R0lGODlh",
    );
    expect(bytesToDataUrl(bytes("GIF89a"), "image/png")).toBe("data:image/png;base64,R0lGODlh");
  });
});

describe("htmlContentHash", () => {
  it("is stable, length-suffixed and differs for a one-character change", () => {
    expect(htmlContentHash("")).toBe(`${(5381).toString(36)}.0`);
    expect(htmlContentHash("<p>a</p>")).toBe(htmlContentHash("<p>a</p>"));
    expect(htmlContentHash("<p>a</p>")).not.toBe(htmlContentHash("<p>b</p>"));
    expect(htmlContentHash("x".repeat(40))).toMatch(/^[0-9a-z]+\.14$/);
  });
});

describe("stripOwnTrackingPixels", () => {
  it("removes only images from the registered bases", () => {
    const html = '<img src="https://t.example/o/1.gif"><img src="https://cdn.example/logo.png">';
    expect(stripOwnTrackingPixels(html, ["https://t.example/o/"])).toBe(
      '<img src="https://cdn.example/logo.png">',
    );
    expect(stripOwnTrackingPixels(html, [])).toBe(html);
  });
});

describe("wrapInPaperCard", () => {
  it("builds a script-free document whose policy loads nothing but data: while blocked", () => {
    const doc = wrapInPaperCard("<p>x</p>", 700.9, {
      blockRemoteImages: true,
      darkMode: false,
      isForward: true,
    });
    expect(doc.startsWith('<!doctype html><html lang="en" style="color-scheme: light only"')).toBe(true);
    expect(doc).toContain(`content="${frameContentSecurityPolicy(true)}"`);
    expect(frameContentSecurityPolicy(true)).toBe(
      "default-src 'none'; script-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:;",
    );
    expect(doc).toContain('data-cv-no-collapse="1"');
    expect(doc).toContain("width=700, initial-scale=1");
    expect(doc).toContain('<body><div class="corvanta-scroll"><p>x</p></div></body>');
    expect(doc).not.toMatch(/<script/i);
    const config = /data-cv-contrast-config="([^"]*)"/.exec(doc)?.[1] ?? "";
    expect(JSON.parse(config.replace(/&quot;/g, '"'))).toMatchObject({
      mode: "light",
      themeColor: "#1a1a1a",
      lightThreshold: 0.75,
    });
  });

  it("admits remote images once shown, uses dark colours, and a width of 600 when unmeasured", () => {
    const doc = wrapInPaperCard("", 0, { blockRemoteImages: false, darkMode: true });
    expect(doc).toContain("img-src data: https: http:");
    expect(doc).toContain("color-scheme: dark");
    expect(doc).toContain("#1D1E24");
    expect(doc).toContain("width=600,");
    expect(doc).not.toContain("data-cv-no-collapse");
  });
});
