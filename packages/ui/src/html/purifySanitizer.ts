import DOMPurify, { type Config, type DOMPurify as Purifier } from "dompurify";

import {
  BACKGROUND_CUT_ELEMENTS,
  blockedImage,
  cleanStyleSheet,
  cutRemoteBackgrounds,
  filterSrcset,
  REMOTE_URL,
  URL_ATTRIBUTES,
  urlVerdict,
} from "./sanitizeRules";
import { emptyCounts, type StrippedCounts } from "./sanitizeTypes";

const CONFIG: Config = {
  FORBID_TAGS: [
    "script",
    "noscript",
    "iframe",
    "object",
    "embed",
    "form",
    "input",
    "button",
    "textarea",
    "select",
    "meta",
  ],
  ALLOWED_URI_REGEXP: /^(?:(?:https?|mailto|cid|data):|#|\/|[^:]*$)/i,
  ADD_TAGS: ["picture", "source"],
  ADD_ATTR: ["srcset", "media", "sizes"],
  ADD_DATA_URI_TAGS: ["img"],
  // The fragment starts with the message's hoisted style elements; without this they would be parsed
  // into a head and lost.
  FORCE_BODY: true,
};

const COUNTED_ELEMENTS: Record<string, keyof StrippedCounts> = {
  script: "scripts",
  noscript: "scripts",
  form: "forms",
  input: "forms",
  button: "forms",
  textarea: "forms",
  select: "forms",
};

/**
 * This sanitiser's own DOMPurify instance: hooks are global to an instance,
 * so sharing the default one would let another module's hooks run here and
 * ours run there.
 */
let purifier: Purifier | null = null;

function instance(): Purifier {
  if (!purifier) {
    const made = DOMPurify(window);
    if (!made.isSupported) throw new Error("DOMPurify is not supported here");
    purifier = made;
  }
  return purifier;
}

function installHooks(p: Purifier, blocking: boolean, counts: StrippedCounts): void {
  p.addHook("uponSanitizeElement", (node, data) => {
    const counted = COUNTED_ELEMENTS[data.tagName];
    if (counted) counts[counted]++;
    if (data.tagName === "meta" && /refresh/i.test((node as Element).getAttribute?.("http-equiv") ?? "")) {
      counts.metaRefresh++;
    }
  });
  p.addHook("beforeSanitizeAttributes", (target) => {
    if (target.nodeType !== 1) return;
    const node = target as Element;
    const tag = node.localName;
    // Writes only what changed: setting a style attribute or sheet makes the
    // engine parse its CSS again, for every styled element of a newsletter.
    if (tag === "style") {
      const css = node.textContent ?? "";
      const cleaned = cleanStyleSheet(css, blocking);
      if (cleaned !== css) node.textContent = cleaned;
      return;
    }
    if (!blocking) return;
    const src = node.getAttribute("src");
    if (tag === "img" && src !== null && REMOTE_URL.test(src.trim())) {
      const blocked = blockedImage(src.trim());
      node.setAttribute("data-original-src", blocked.original);
      node.setAttribute("src", blocked.src);
      counts.remoteImages++;
    }
    const style = node.getAttribute("style");
    if (style !== null && BACKGROUND_CUT_ELEMENTS.has(tag)) {
      const cut = cutRemoteBackgrounds(style, counts);
      if (cut === null) node.removeAttribute("style");
      else if (cut !== style) node.setAttribute("style", cut);
    }
    if (tag === "a" && REMOTE_URL.test(node.getAttribute("href")?.trim() ?? "")) counts.remoteLinks++;
  });
  p.addHook("uponSanitizeAttribute", (_node, data) => {
    const name = data.attrName.toLowerCase();
    if (name.startsWith("on")) {
      data.keepAttr = false;
      counts.eventHandlers++;
      return;
    }
    if (name === "srcset") {
      const filtered = filterSrcset(data.attrValue, blocking, counts);
      if (filtered === null) data.keepAttr = false;
      else data.attrValue = filtered;
      return;
    }
    if (!URL_ATTRIBUTES.has(name)) return;
    const verdict = urlVerdict(data.attrValue);
    if (verdict === "drop-script") counts.jsUris++;
    if (verdict !== "keep") data.keepAttr = false;
  });
}

/** The parser-based display sanitiser; throws when DOMPurify cannot run here. */
export function purifyDisplayHtml(
  html: string,
  blocking: boolean,
): { html: string; stripped: StrippedCounts } {
  const p = instance();
  const counts = emptyCounts();
  // Hooks live for one call only: a throwing hook or sanitiser leaves none behind.
  p.removeAllHooks();
  try {
    installHooks(p, blocking, counts);
    return { html: p.sanitize(html, { ...CONFIG, RETURN_TRUSTED_TYPE: false }) as string, stripped: counts };
  } finally {
    p.removeAllHooks();
  }
}
