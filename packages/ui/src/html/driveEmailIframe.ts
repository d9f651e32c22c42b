import { SCROLL_WRAPPER_CLASS, CONTRAST_CONFIG_ATTRIBUTE } from "@corvanta/core/rendering/paperCard";

import { createTextCache } from "./boundedTextCache";
import { normalizeEmailButtonTables } from "./buttonTables";
import { applyContrastPass } from "./contrastPass";
import { interceptFrameLinks, type FrameLinkClick } from "./frameLinks";
import { scrubFrameDocument } from "./frameScrub";
import { sizeHeldBackImages } from "./heldBackImages";
import { collapseQuotedHtml } from "./quoteCollapse";

export type MouseGesture = "back" | "forward";

export interface DriveOptions {
  onLinkClick?: (click: FrameLinkClick) => void;
  onMouseGesture?: (gesture: MouseGesture) => void;
}

const REMEASURE_DELAYS_MS = [80, 200, 600, 1500, 3000, 5000];

/**
 * The fixes that change a body's layout, made on the scrub's parsed copy: the
 * frame then lays its document out once, not again after they run in it.
 */
export function fixFrameLayout(doc: Document): void {
  normalizeEmailButtonTables(doc);
  sizeHeldBackImages(doc);
  collapseQuotedHtml(doc);
}

/**
 * The frame documents shown last, scrubbed and fixed: the scrub parses and
 * writes out the whole document again. Enough entries for every open card of
 * a long thread, so opening it again scrubs none of them.
 */
const preparedDocuments = createTextCache({
  derive: (text) => scrubFrameDocument(text, fixFrameLayout),
  maxEntries: 24,
  maxChars: 6_000_000,
});

/** Timers that re-measure after late layout (images, fonts); the canceller stops them all. */
export function scheduleWebRemeasureBurst(
  measure: () => void,
  frameWindow: Window,
  fontsReady: Promise<unknown> | null,
): () => void {
  let cancelled = false;
  const guarded = () => {
    if (!cancelled) measure();
  };
  const timers = REMEASURE_DELAYS_MS.map((delay) => frameWindow.setTimeout(guarded, delay));
  const frame = frameWindow.requestAnimationFrame?.(guarded);
  void fontsReady?.then(guarded, () => undefined);
  return () => {
    cancelled = true;
    for (const timer of timers) frameWindow.clearTimeout(timer);
    if (frame !== undefined) frameWindow.cancelAnimationFrame(frame);
  };
}

/** Images load at once and decode off the main thread, so their size is known early. */
export function forceEagerImages(doc: Document): void {
  for (const image of doc.images) {
    image.loading = "eager";
    image.decoding = "async";
  }
}

export function measureFrameDocument(doc: Document): number {
  const wrapper = doc.querySelector<HTMLElement>(`.${SCROLL_WRAPPER_CLASS}`);
  if (wrapper) return wrapper.scrollHeight + 32;
  return Math.max(doc.body?.scrollHeight ?? 0, doc.documentElement?.scrollHeight ?? 0);
}

// A document the engine has just created may have no root element yet.
const isOurs = (doc: Document | null): doc is Document =>
  !!doc &&
  (doc.documentElement?.hasAttribute(CONTRAST_CONFIG_ATTRIBUTE) === true ||
    (doc.body?.childElementCount ?? 0) > 0);

/**
 * Shows `documentText` in the sandboxed frame, its button and quote fixes
 * made before, and does from the page what a script in the frame would:
 * measuring, link interception, contrast rescue. Returns the clean-up.
 */
export function driveEmailIframe(
  frame: HTMLIFrameElement,
  documentText: string,
  onHeight: (px: number) => void,
  options: DriveOptions = {},
): () => void {
  let cancelled = false;
  let started = false;
  const cleanups: (() => void)[] = [];

  const onLoad = () => {
    if (cancelled || started) return;
    const doc = frame.contentDocument;
    const view = frame.contentWindow;
    if (!isOurs(doc) || !view) return;
    started = true;
    cleanups.push(interceptFrameLinks(doc, options.onLinkClick));
    applyContrastPass(doc);
    cleanups.push(forwardMouseGestures(doc, options.onMouseGesture));

    // A height goes out when it changes: a newsletter's thousands of image events each measure.
    let reported = 0;
    const measure = () => {
      if (cancelled) return;
      const height = measureFrameDocument(doc);
      if (height <= 0 || height === reported) return;
      reported = height;
      onHeight(height);
    };
    // The first height goes out before the images are touched: that is the paint the reader waits for.
    measure();
    forceEagerImages(doc);
    cleanups.push(scheduleWebRemeasureBurst(measure, view, doc.fonts?.ready ?? null));
    // One listener a kind on the document, in the capture phase (these events
    // do not bubble): two on each of a newsletter's thousands of images took
    // milliseconds to add, and as long to remove when the next message came.
    const measureOn = (type: string, wanted: (target: Element) => boolean) => {
      const listener = (event: Event) => {
        const target = event.target as Element | null;
        if (target?.nodeType === 1 && wanted(target)) measure();
      };
      doc.addEventListener(type, listener, true);
      cleanups.push(() => doc.removeEventListener(type, listener, true));
    };
    const isImage = (target: Element) => target.localName === "img";
    measureOn("load", isImage);
    measureOn("error", isImage);
    measureOn("toggle", (target) => target.matches("details.cv-quote"));
    const Observer = (view as Window & { ResizeObserver?: typeof ResizeObserver }).ResizeObserver;
    if (Observer) {
      const observer = new Observer(measure);
      const wrapper = doc.querySelector(`.${SCROLL_WRAPPER_CLASS}`);
      for (const target of [wrapper, doc.body, doc.documentElement]) if (target) observer.observe(target);
      cleanups.push(() => observer.disconnect());
    }
  };

  frame.addEventListener("load", onLoad);
  // Until the new document commits, the frame still shows the one before (the
  // same body held back, or the last message): that one is never driven.
  const before = frame.contentDocument;
  frame.srcdoc = preparedDocuments(documentText);
  // The document can be measured once it is parsed. Its load event comes
  // later: every held-back image's placeholder is decoded first, hundreds in
  // a newsletter. The event stays for a window that draws no frames.
  const view = frame.ownerDocument.defaultView;
  let parsedCheck: number | undefined;
  const whenParsed = () => {
    parsedCheck = undefined;
    if (cancelled || started) return;
    const doc = frame.contentDocument;
    if (doc !== before && doc?.readyState !== "loading" && isOurs(doc)) onLoad();
    else parsedCheck = view?.requestAnimationFrame?.(whenParsed);
  };
  parsedCheck = view?.requestAnimationFrame?.(whenParsed);
  return () => {
    cancelled = true;
    if (parsedCheck !== undefined) view?.cancelAnimationFrame?.(parsedCheck);
    frame.removeEventListener("load", onLoad);
    for (const cleanup of cleanups.splice(0)) cleanup();
  };
}

function forwardMouseGestures(doc: Document, onGesture?: (gesture: MouseGesture) => void): () => void {
  const onDown = (event: MouseEvent) => {
    if (event.button !== 3 && event.button !== 4) return;
    event.preventDefault();
    onGesture?.(event.button === 3 ? "back" : "forward");
  };
  const onAux = (event: MouseEvent) => {
    if (event.button === 3 || event.button === 4) event.preventDefault();
  };
  doc.addEventListener("mousedown", onDown);
  doc.addEventListener("auxclick", onAux);
  return () => {
    doc.removeEventListener("mousedown", onDown);
    doc.removeEventListener("auxclick", onAux);
  };
}
