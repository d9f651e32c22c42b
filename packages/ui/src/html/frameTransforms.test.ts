// @vitest-environment jsdom
import { describe, expect, it } from "vitest";

import { wrapInPaperCard } from "@corvanta/core/rendering/paperCard";

import { normalizeEmailButtonTables } from "./buttonTables";
import { applyContrastPass } from "./contrastPass";
import { interceptFrameLinks } from "./frameLinks";
import { scrubFrameDocument } from "./frameScrub";
import { sizeHeldBackImages } from "./heldBackImages";
import { collapseQuotedHtml } from "./quoteCollapse";

const frameDoc = (fragment: string, options: { isForward?: boolean; darkMode?: boolean } = {}) =>
  new DOMParser().parseFromString(
    wrapInPaperCard(fragment, 600, {
      blockRemoteImages: true,
      darkMode: options.darkMode ?? false,
      ...options,
    }),
    "text/html",
  );

describe("collapseQuotedHtml", () => {
  const collapsed = (fragment: string, options?: { isForward?: boolean }) => {
    const doc = frameDoc(fragment, options);
    collapseQuotedHtml(doc);
    return doc.querySelector("details.cv-quote");
  };

  it("folds a cited tail behind the toggle at the end of the wrapper", () => {
    const doc = frameDoc(
      '<p>Thanks, see below.</p><blockquote type="cite"><p>old text</p></blockquote><p>Ann</p>',
    );
    collapseQuotedHtml(doc);
    const details = doc.querySelector("details.cv-quote");
    expect(details?.parentElement?.className).toBe("corvanta-scroll");
    const summary = details?.querySelector("summary.cv-quote-toggle");
    expect(summary?.textContent).toBe("•••");
    expect(summary?.getAttribute("aria-label")).toBe("Show quoted text");
    expect(details?.querySelector(".cv-quote-body")?.textContent).toBe("old textAnn");
    expect(doc.querySelector(".corvanta-scroll > p")?.textContent).toBe("Thanks, see below.");
  });

  it.each<[string, string, boolean]>([
    [
      "a text marker with a date",
      "<p>Sure.</p><div>On Mon, 3 Jun 2024, Ann wrote:</div><div>old</div>",
      true,
    ],
    ["an Original Message divider", "<p>Sure.</p><p>-----Original Message-----</p><p>old</p>", true],
    [
      "a one-line sign-off after the quote still folds",
      '<p>Yes</p><div class="gmail_quote">old</div><p>Best regards, Ann Example</p>',
      true,
    ],
    [
      "more than 40 characters after the quote stay open",
      `<p>Yes</p><blockquote type="cite">old</blockquote><p>${"real reply text ".repeat(4)}</p>`,
      false,
    ],
    ["a body that is only the quote", '<blockquote type="cite">old</blockquote>', false],
    [
      "a forwarded message",
      '<p>FYI</p><div class="gmail_quote">---------- Forwarded message ---------<p>x</p></div>',
      false,
    ],
    [
      "a quote of images alone",
      '<p>Look</p><blockquote type="cite"><img src="data:image/png;base64,AA"></blockquote>',
      false,
    ],
    ["no marker", "<p>Plain</p><p>text</p>", false],
    ["an On line without a digit", "<p>Sure.</p><div>On Monday Ann wrote:</div><div>old</div>", false],
  ])("%s", (_case, fragment, folds) => {
    expect(collapsed(fragment) !== null).toBe(folds);
  });

  it("leaves a forward alone and runs once", () => {
    expect(collapsed('<p>x</p><blockquote type="cite">q</blockquote>', { isForward: true })).toBeNull();
    const doc = frameDoc('<p>x</p><blockquote type="cite">q</blockquote>');
    collapseQuotedHtml(doc);
    collapseQuotedHtml(doc);
    expect(doc.querySelectorAll("details.cv-quote")).toHaveLength(1);
  });
});

describe("normalizeEmailButtonTables", () => {
  it.each<[string, string, string]>([
    [
      "moves the padding to a coloured parent",
      '<table><tr><td style="background-color: #f00"><table data-t style="padding: 12px 24px"><tr><td>Go</td></tr></table></td></tr></table>',
      "background-color: rgb(255, 0, 0); padding: 12px 24px; display: inline-block;|padding: 0px;",
    ],
    [
      "keeps a parent's own padding",
      '<div style="border-radius: 4px; padding: 2px"><table data-t style="padding: 9px"></table></div>',
      "border-radius: 4px; padding: 2px; display: inline-block;|padding: 0px;",
    ],
    [
      "zero padding stays",
      '<div style="background: red"><table data-t style="padding: 0px 0"></table></div>',
      "background: red|padding: 0px 0",
    ],
    [
      "a plain parent stays",
      '<div style="color: red"><table data-t style="padding: 9px"></table></div>',
      "color: red|padding: 9px",
    ],
  ])("%s", (_case, html, expected) => {
    const doc = new DOMParser().parseFromString(html, "text/html");
    const inner = doc.querySelector("[data-t]") as HTMLElement;
    normalizeEmailButtonTables(doc);
    expect(`${inner.parentElement?.getAttribute("style")}|${inner.getAttribute("style")}`).toBe(expected);
  });
});

/** A frame document with a window, as the contrast pass needs computed styles. */
function renderedDoc(fragment: string, darkMode = false): Document {
  const frame = document.createElement("iframe");
  document.body.appendChild(frame);
  const doc = frame.contentDocument as Document;
  doc.open();
  doc.write(wrapInPaperCard(fragment, 600, { blockRemoteImages: true, darkMode }));
  doc.close();
  return doc;
}

describe("sizeHeldBackImages", () => {
  const held = (attributes: string) =>
    `<img data-original-src="https://cdn.example/a.png" src="data:image/gif;base64,R0lGOD" ${attributes}>`;

  it.each([
    ["both sizes: their proportions", 'width="320" height="120"', "320 / 120", ""],
    ["sizes in px", 'width="320px" height="120px"', "320 / 120", ""],
    ["a width only: one pixel high", 'width="600"', "", "1px"],
    ["a percentage width: one pixel high", 'width="100%" height="50"', "", "1px"],
    ["no sizes: one pixel high", 'alt="Hero"', "", "1px"],
  ])("%s", (_name, attributes, ratio, height) => {
    const doc = frameDoc(held(attributes));
    sizeHeldBackImages(doc);
    const image = doc.querySelector("img") as HTMLImageElement;
    expect(image.style.getPropertyValue("aspect-ratio")).toBe(ratio);
    expect(image.style.getPropertyValue("height")).toBe(height);
    expect(image.style.getPropertyPriority("height")).toBe(height === "" ? "" : "important");
  });

  it("leaves shown images alone", () => {
    const doc = frameDoc('<img src="data:image/png;base64,iVBOR" width="320">');
    sizeHeldBackImages(doc);
    expect(doc.querySelector("img")?.getAttribute("style")).toBeNull();
  });
});

describe("contrast pass", () => {
  it("gives invisible light text the card colour on a light card, and darkens white in dark mode", () => {
    const light = renderedDoc(
      '<p id="t" style="color: #fafafa">ghost</p><font id="f" color="#000">x</font><font id="g" color="#fefefe">ghost</font>',
    );
    applyContrastPass(light);
    expect(light.getElementById("t")?.style.getPropertyValue("color")).toBe("rgb(26, 26, 26)");
    expect(light.getElementById("f")?.hasAttribute("color")).toBe(false);
    expect(light.getElementById("f")?.style.getPropertyValue("color")).toBe("rgb(0, 0, 0)");
    expect(light.getElementById("g")?.style.getPropertyValue("color")).toBe("rgb(26, 26, 26)");

    const dark = renderedDoc(
      '<div id="bg" style="background-color: #ffffff"><span id="s" style="color: #000000">x</span></div>',
      true,
    );
    applyContrastPass(dark);
    expect(dark.getElementById("bg")?.style.getPropertyValue("background-color")).toBe("rgb(31, 31, 31)");
    expect(dark.getElementById("s")?.style.getPropertyValue("color")).toBe("rgb(224, 224, 224)");
  });

  it("judges light text by the nearest background, however deep, for every element under it", () => {
    const doc = renderedDoc(
      [
        '<div style="background-color: #202020"><table><tr><td>',
        '<p id="deep" style="color: #fafafa">on dark</p><span id="nested" style="color: #fafafa">also</span>',
        "</td></tr></table></div>",
        '<div style="background-image: linear-gradient(#000, #000)"><p><b id="image" style="color: #fafafa">on image</b></p></div>',
        '<div><p><b id="bare" style="color: #fafafa">on card</b></p></div>',
      ].join(""),
    );
    applyContrastPass(doc);
    const color = (id: string) => doc.getElementById(id)?.style.getPropertyValue("color");
    expect([color("deep"), color("nested"), color("image"), color("bare")]).toEqual([
      "rgb(250, 250, 250)",
      "rgb(250, 250, 250)",
      "rgb(250, 250, 250)",
      "rgb(26, 26, 26)",
    ]);
  });

  it("does nothing without a readable configuration", () => {
    const doc = new DOMParser().parseFromString(
      '<html data-cv-contrast-config="{oops"><p style="color:#fff">x</p></html>',
      "text/html",
    );
    applyContrastPass(doc);
    expect(doc.querySelector("p")?.getAttribute("style")).toBe("color:#fff");
  });
});

describe("frame scrub", () => {
  it("removes what the text steps might have missed, templates and SVG included", () => {
    const out = scrubFrameDocument(
      '<html><head><meta http-equiv="REFRESH" content="0"><base href=" javascript:x"></head><body>' +
        '<template><img src=x onerror=alert(1)><script>1</script></template><svg><a xlink:href="javascript:x">s</a><foreignObject><iframe></iframe></foreignObject></svg>' +
        '<object data="x"></object><applet></applet><p onclick="x" data-ok="1">k</p></body></html>',
    );
    expect(out.startsWith("<!doctype html>\n<html>")).toBe(true);
    expect(out).not.toMatch(/onerror|onclick|javascript|<script|<iframe|<object|<applet|refresh|<base/i);
    expect(out).toContain('<p data-ok="1">k</p>');
  });

  it.each([
    [
      "several handlers on one element",
      '<p onclick="a" title="t" onmouseover="b" ONLOAD="c">x</p>',
      '<p title="t">x</p>',
    ],
    [
      "a template inside a template",
      "<template><template><embed src=x><i onfocus=a>y</i></template></template>",
      "<i>y</i>",
    ],
    [
      "deep nesting",
      `${"<div>".repeat(400)}<a href="javascript:x" id="d">z</a>${"</div>".repeat(400)}`,
      '<a id="d">z</a>',
    ],
  ])("scrubs %s", (_case, body, kept) => {
    const out = scrubFrameDocument(`<html><body>${body}</body></html>`);
    expect(out).toContain(kept);
    expect(out).not.toMatch(/onclick|onmouseover|onload|onfocus|javascript|<embed/i);
  });

  it("stays scrubbed when a fix made on it fails", () => {
    const out = scrubFrameDocument('<html><body><p onclick="x">k</p></body></html>', (doc) => {
      doc.body.append("fixed part");
      throw new Error("fix failed");
    });
    expect(out).toContain("<p>k</p>");
    expect(out).not.toMatch(/onclick/);
  });
});

describe("frame links", () => {
  const click = (doc: Document, selector: string) => {
    const event = new MouseEvent("click", { bubbles: true, cancelable: true, composed: true });
    doc.querySelector(selector)?.dispatchEvent(event);
    return event.defaultPrevented;
  };

  it("hands anchor and area clicks to the page, scrolls in-page anchors inside the body", () => {
    const doc = frameDoc(
      '<a id="out" href="https://a.example/"> Visit <b id="inner">now</b> </a><a id="top" href="#top">top</a>' +
        '<map name="m"><area id="area" href="https://b.example/" alt="b"></map><a id="none">x</a>',
    );
    const clicks: unknown[] = [];
    const release = interceptFrameLinks(doc, (c) => clicks.push(c));
    expect(click(doc, "#inner")).toBe(true);
    expect(click(doc, "#area")).toBe(true);
    // Left to the browser, "#top" would load the page's own address into the frame.
    expect(click(doc, "#top")).toBe(true);
    expect(click(doc, "#none")).toBe(false);
    expect(clicks).toEqual([
      { href: "https://a.example/", visibleText: "Visit now" },
      { href: "https://b.example/", visibleText: "" },
    ]);
    expect(doc.getElementById("out")?.getAttribute("rel")).toBe("noopener noreferrer");
    release();
    expect(click(doc, "#inner")).toBe(false);
  });
});
