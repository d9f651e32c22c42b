import { formatSrcset, parseSrcset } from "@corvanta/core/rendering/htmlAttribute";
import { TRANSPARENT_GIF_DATA_URL } from "@corvanta/core/rendering/placeholders";

import type { StrippedCounts } from "./sanitizeTypes";

/** The rules both display sanitisers apply, whatever library parses the HTML. */

export const URL_ATTRIBUTES = new Set(["href", "src", "action", "formaction", "background"]);
const ALLOWED_SCHEMES = new Set(["http:", "https:", "mailto:", "cid:"]);
export const REMOTE_URL = /^(?:https?:)?\/\//i;
const REMOTE_BACKGROUND_IMAGE = /background-image\s*:\s*url\(\s*['"]?(https?:\/\/[^'")]+)['"]?\s*\)\s*;?/gi;
const IMPORT_RULE = /@import\b[^;]*;?/gi;
const REMOTE_CSS_URL = /url\(\s*(['"]?)\s*(?:https?:)?\/\/[^)]*\)/gi;
export const BACKGROUND_CUT_ELEMENTS = new Set([
  "div",
  "span",
  "td",
  "tr",
  "table",
  "p",
  "body",
  "section",
  "article",
  "a",
]);

// Browsers ignore these inside a URL's scheme, so they must not hide one from us.
// eslint-disable-next-line no-control-regex
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f]/g;

/** A URL's scheme as a browser reads it: control characters and blanks do not hide "javascript:". */
export function effectiveScheme(value: string): string {
  const cleaned = value.replace(CONTROL_CHARACTERS, "").trim().toLowerCase();
  return /^[a-z][a-z0-9+.-]*:/.exec(cleaned)?.[0] ?? "";
}

const isRasterDataUrl = (value: string) => {
  const head = value.replace(CONTROL_CHARACTERS, "").trim().slice(0, 64).toLowerCase();
  return head.startsWith("data:image/") && !head.startsWith("data:image/svg");
};

export type UrlVerdict = "keep" | "drop-script" | "drop";

/** Whether a URL attribute may stay. */
export function urlVerdict(value: string): UrlVerdict {
  const scheme = effectiveScheme(value);
  if (scheme === "") return "keep";
  if (scheme === "javascript:" || scheme === "vbscript:") return "drop-script";
  if (scheme === "data:") return isRasterDataUrl(value) ? "keep" : "drop";
  return ALLOWED_SCHEMES.has(scheme) ? "keep" : "drop";
}

/** A `srcset` with only the candidates that may load; null when none is left. */
export function filterSrcset(value: string, blocking: boolean, counts: StrippedCounts): string | null {
  const kept = parseSrcset(value).filter(({ url }) => {
    const verdict = urlVerdict(url);
    if (verdict === "drop-script") counts.jsUris++;
    if (verdict !== "keep") return false;
    if (blocking && REMOTE_URL.test(url.trim())) {
      counts.remoteImages++;
      return false;
    }
    return true;
  });
  return kept.length === 0 ? null : formatSrcset(kept);
}

/** An inline style without remote background images; null when nothing but blanks is left. */
export function cutRemoteBackgrounds(style: string, counts: StrippedCounts): string | null {
  const cut = style.replace(REMOTE_BACKGROUND_IMAGE, () => {
    counts.remoteImages++;
    return "";
  });
  return cut.trim() === "" ? null : cut;
}

/** A style element's text without `@import` rules and, while blocking, without remote `url()`s. */
export function cleanStyleSheet(css: string, blocking: boolean): string {
  const withoutImports = css.replace(IMPORT_RULE, "");
  return blocking ? withoutImports.replace(REMOTE_CSS_URL, "") : withoutImports;
}

/** The image's attributes while blocking: the placeholder, the original kept aside. */
export function blockedImage(src: string): { src: string; original: string } {
  return { src: TRANSPARENT_GIF_DATA_URL, original: src };
}

const SCRIPT_ELEMENT = /<script\b[\s\S]*?<\/script\s*>/gi;
const NOSCRIPT_ELEMENT = /<noscript\b[\s\S]*?<\/noscript\s*>/gi;
const LONE_SCRIPT_TAG = /<\/?(?:no)?script\b[^>]*>/gi;

/** The last cut, whatever sanitiser ran: no script or noscript, paired or lone, survives. */
export function cutScripts(html: string): string {
  return html.replace(SCRIPT_ELEMENT, "").replace(NOSCRIPT_ELEMENT, "").replace(LONE_SCRIPT_TAG, "");
}
