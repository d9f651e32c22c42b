/**
 * The pattern-based pass run while a body is resolved for display. It is
 * the first of three cleaning steps (the parser-based sanitiser and the
 * frame's re-parse scrub follow), so it removes what must never reach a
 * parser at all and what later steps would keep on purpose: dark-mode rules
 * of the message, preload and stylesheet links, base tags.
 */

/** The global name a mobile web-view bridge would use; nothing here may claim it. */
const MOBILE_BRIDGE_GLOBAL = "ReactNativeWebView";

const PAIRED = ["script", "iframe", "object", "frame", "frameset", "form", "svg"];
const LONE = ["iframe", "embed", "frame"];

const pairedElement = (tag: string) => new RegExp(String.raw`<${tag}\b[\s\S]*?<\/${tag}\s*>`, "gi");
const loneTag = (tag: string) => new RegExp(String.raw`<\/?${tag}\b[^>]*>`, "gi");

const META_REFRESH_OR_CSP =
  /<meta\b[^>]*\bhttp-equiv\s*=\s*(?:"\s*(?:refresh|content-security-policy)\s*"|'\s*(?:refresh|content-security-policy)\s*'|(?:refresh|content-security-policy)\b)[^>]*>/gi;
const LOADING_LINK =
  /<link\b[^>]*\brel\s*=\s*["']?\s*(?:stylesheet|import|preload|prefetch|modulepreload|manifest)\b[^>]*>/gi;
const BASE_TAG = /<base\b[^>]*>/gi;
const EVENT_HANDLER = /\s+on[a-z]+\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+)/gi;
const SCRIPT_URL_ATTR =
  /\s+(?:href|src|xlink:href|action|formaction|poster|cite|background|data)\s*=\s*(?:"\s*(?:javascript|vbscript|livescript)\s*:[^"]*"|'\s*(?:javascript|vbscript|livescript)\s*:[^']*'|\s*(?:javascript|vbscript|livescript)\s*:[^\s>]*)/gi;
const NON_IMAGE_DATA_ATTR =
  /\s+(?:href|src|xlink:href|action|formaction)\s*=\s*(?:"\s*data:(?!image\/|font\/)[^"]*"|'\s*data:(?!image\/|font\/)[^']*'|\s*data:(?!image\/|font\/)[^\s>]*)/gi;
const CLOBBERING_NAMES = ["postMessage", "opener", "parent", "top", "self", MOBILE_BRIDGE_GLOBAL];
const CLOBBERING_ID = new RegExp(
  String.raw`\s+(?:id|name)\s*=\s*(?:"(?:${CLOBBERING_NAMES.join("|")})"|'(?:${CLOBBERING_NAMES.join("|")})')`,
  "gi",
);
const STYLE_ELEMENT = /(<style\b[^>]*>)([\s\S]*?)(<\/style\s*>)/gi;
const IMPORT_RULE = /@import\b[^;]*;?/gi;
const DARK_MEDIA_OPEN =
  /@media\s*(?:only\s+)?(?:screen\s+and\s+)?\([^)]*prefers-color-scheme\s*:\s*dark[^)]*\)[^{]*\{/gi;

/** The CSS with each dark-scheme @media block cut out, nested rules and all. */
function removeDarkMediaBlocks(css: string): string {
  let out = "";
  let from = 0;
  DARK_MEDIA_OPEN.lastIndex = 0;
  for (let match = DARK_MEDIA_OPEN.exec(css); match; match = DARK_MEDIA_OPEN.exec(css)) {
    out += css.slice(from, match.index);
    let depth = 1;
    let at = match.index + match[0].length;
    for (; at < css.length && depth > 0; at++) {
      if (css[at] === "{") depth++;
      else if (css[at] === "}") depth--;
    }
    // Braces that never balance: the rest of the style element goes.
    if (depth > 0) return out;
    from = at;
    DARK_MEDIA_OPEN.lastIndex = at;
  }
  return out + css.slice(from);
}

export function sanitizeHtml(html: string): string {
  if (!html) return "";
  let out = html;
  for (const tag of PAIRED) out = out.replace(pairedElement(tag), "");
  for (const tag of LONE) out = out.replace(loneTag(tag), "");
  out = out
    .replace(META_REFRESH_OR_CSP, "")
    .replace(LOADING_LINK, "")
    .replace(BASE_TAG, "")
    .replace(EVENT_HANDLER, "")
    .replace(SCRIPT_URL_ATTR, "")
    .replace(NON_IMAGE_DATA_ATTR, "")
    .replace(CLOBBERING_ID, "");
  return out.replace(
    STYLE_ELEMENT,
    (_all, open: string, css: string, close: string) =>
      open + removeDarkMediaBlocks(css.replace(IMPORT_RULE, "")) + close,
  );
}
