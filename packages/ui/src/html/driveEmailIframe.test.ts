// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";

import { SCROLL_WRAPPER_CLASS, wrapInPaperCard } from "@corvanta/core/rendering/paperCard";

import { driveEmailIframe } from "./driveEmailIframe";

const bodyDocument = (text: string, readyState: DocumentReadyState) => {
  const doc = new DOMParser().parseFromString(
    wrapInPaperCard(`<p>${text}</p>`, 600, { blockRemoteImages: true, darkMode: false }),
    "text/html",
  );
  Object.defineProperty(doc, "readyState", { value: readyState });
  return doc;
};

/** The body's wrapper grows by a pixel each time it is measured, as a document whose images arrive. */
function growsOnEveryMeasure(doc: Document) {
  let height = 100;
  const wrapper = doc.querySelector(`.${SCROLL_WRAPPER_CLASS}`) ?? doc.body;
  Object.defineProperty(wrapper, "scrollHeight", { get: () => ++height });
}

/** A document with no root element, whatever state it reports. */
const rootless = (readyState: DocumentReadyState) => {
  const doc = document.implementation.createHTMLDocument("");
  doc.documentElement.remove();
  Object.defineProperty(doc, "readyState", { value: readyState });
  return doc;
};

/**
 * A frame as the engine moves it to a new document: the old one stays until
 * the new one commits, which starts without a root element and is parsed
 * later. The page's animation frames are run by hand.
 */
function steppedFrame(before: Document) {
  const frames: (() => void)[] = [];
  let shown = before;
  const frame = Object.defineProperties(new EventTarget(), {
    srcdoc: { value: "", writable: true },
    ownerDocument: {
      value: {
        defaultView: {
          requestAnimationFrame: (run: () => void) => frames.push(run),
          cancelAnimationFrame: () => frames.splice(0),
        },
      },
    },
    contentDocument: { get: () => shown },
    contentWindow: { get: () => window },
  });
  return {
    frame: frame as unknown as HTMLIFrameElement,
    show(doc: Document) {
      shown = doc;
    },
    nextFrame() {
      const pending = frames.splice(0);
      for (const run of pending) run();
    },
  };
}

describe("driveEmailIframe's first height", () => {
  it("waits past the document shown before and one with no root yet, then measures the parsed one", () => {
    const stepped = steppedFrame(bodyDocument("Shown before", "complete"));
    const heights: string[] = [];
    const release = driveEmailIframe(stepped.frame, "<html><body>new</body></html>", () =>
      heights.push(stepped.frame.contentDocument?.body.textContent?.trim() ?? ""),
    );
    try {
      stepped.nextFrame();
      for (const state of ["loading", "interactive"] as const) {
        stepped.show(rootless(state));
        expect(() => stepped.nextFrame()).not.toThrow();
      }
      stepped.show(bodyDocument("Parsing", "loading"));
      stepped.nextFrame();
      expect(heights).toEqual([]);

      stepped.show(bodyDocument("The new body", "interactive"));
      stepped.nextFrame();
      expect(heights).toEqual(["The new body"]);
      // Its load event later starts nothing twice.
      stepped.frame.dispatchEvent(new Event("load"));
      stepped.nextFrame();
      expect(heights).toEqual(["The new body"]);
    } finally {
      release();
    }
  });

  it("stops looking once released", () => {
    const stepped = steppedFrame(bodyDocument("Shown before", "complete"));
    const heights: number[] = [];
    driveEmailIframe(stepped.frame, "<p>new</p>", (px) => heights.push(px))();
    stepped.show(bodyDocument("Too late", "interactive"));
    stepped.nextFrame();
    stepped.frame.dispatchEvent(new Event("load"));
    expect(heights).toEqual([]);
  });
});

describe("driveEmailIframe's document", () => {
  it("is scrubbed once for a document shown again, after another", () => {
    const stepped = steppedFrame(bodyDocument("Shown before", "complete"));
    const parse = vi.spyOn(DOMParser.prototype, "parseFromString");
    try {
      const shown: string[] = [];
      // The same text built again, as a body read again from the store is, is another string.
      for (const text of [
        "<p>First of two</p>",
        "<p>Second of two</p>",
        ["<p>First", "of two</p>"].join(" "),
      ]) {
        driveEmailIframe(stepped.frame, `<html><body>${text}</body></html>`, () => undefined)();
        shown.push(stepped.frame.srcdoc);
      }
      expect(parse).toHaveBeenCalledTimes(2);
      expect(shown[2]).toBe(shown[0]);
      expect(shown[0]).toContain("First of two");
    } finally {
      parse.mockRestore();
    }
  });

  it("reaches the frame with its quote folded, its buttons fixed and its held-back images sized", () => {
    const stepped = steppedFrame(bodyDocument("Shown before", "complete"));
    const body = wrapInPaperCard(
      '<p>Thanks, see below.</p><div style="background-color:#06c"><table style="padding:12px 24px"><tr><td>Buy</td></tr></table></div>' +
        '<img data-original-src="https://img.example/b.png" width="320" height="120">' +
        '<blockquote type="cite">On Mon, 1 Jan 2024, Ann wrote: old text</blockquote>',
      600,
      { blockRemoteImages: true, darkMode: false },
    );
    driveEmailIframe(stepped.frame, body, () => undefined)();
    const shown = new DOMParser().parseFromString(stepped.frame.srcdoc, "text/html");
    expect(shown.querySelector("details.cv-quote blockquote")).not.toBeNull();
    expect(shown.querySelector<HTMLElement>("div[style*='background']")?.style.padding).toBe("12px 24px");
    expect(shown.querySelector<HTMLElement>("img[data-original-src]")?.style.aspectRatio).toBe("320 / 120");
  });
});

describe("driveEmailIframe's later heights", () => {
  it("measures again when an image loads or fails and when a quote opens, images added later too", () => {
    const stepped = steppedFrame(bodyDocument("Shown before", "complete"));
    let heights = 0;
    const release = driveEmailIframe(stepped.frame, "<p>new</p>", () => heights++);
    const doc = bodyDocument("Body", "interactive");
    growsOnEveryMeasure(doc);
    const image = doc.createElement("img");
    const quote = doc.createElement("details");
    quote.className = "cv-quote";
    const other = doc.createElement("details");
    doc.body.append(image, quote, other);
    stepped.show(doc);
    stepped.nextFrame();
    const first = heights;
    expect(first).toBeGreaterThan(0);
    const fire = (target: Element, type: string) => target.dispatchEvent(new Event(type));
    fire(image, "load");
    fire(image, "error");
    fire(quote, "toggle");
    const later = doc.createElement("img");
    doc.body.append(later);
    fire(later, "load");
    expect(heights - first).toBe(4);
    // Not an image's load, not a quote's toggle.
    fire(doc.body, "load");
    fire(other, "toggle");
    expect(heights - first).toBe(4);
    release();
    fire(image, "load");
    fire(quote, "toggle");
    expect(heights - first).toBe(4);
  });

  it("reports a height once while it stays the same", () => {
    const stepped = steppedFrame(bodyDocument("Shown before", "complete"));
    const heights: number[] = [];
    const release = driveEmailIframe(stepped.frame, "<p>new</p>", (px) => heights.push(px));
    const doc = bodyDocument("Body", "interactive");
    const images = Array.from({ length: 3 }, () => doc.body.appendChild(doc.createElement("img")));
    stepped.show(doc);
    stepped.nextFrame();
    for (const image of images) image.dispatchEvent(new Event("load"));
    expect(heights).toEqual([32]);
    growsOnEveryMeasure(doc);
    images[0]?.dispatchEvent(new Event("load"));
    expect(heights).toEqual([32, 133]);
    release();
  });
});
