import { escapeHtmlText } from "../reply/mailText";
import { decodeHtmlEntities } from "./signatureText";

const CUT_WITH_CONTENT = /<(script|style|iframe|object|embed|svg|form)\b[\s\S]*?<\/\1\s*>/gi;
const LONE_CUT_TAG = /<\/?(?:script|style|iframe|object|embed|svg|form)\b[^>]*>/gi;
const COMMENT = /<!--[\s\S]*?-->/g;
const TAG = /<(\/?)([a-z][a-z0-9]*)\b((?:"[^"]*"|'[^']*'|[^'">])*)>/gi;
const ATTRIBUTE = /([^\s"'>/=]+)(?:\s*=\s*("[^"]*"|'[^']*'|[^\s"'=<>`]+))?/g;

const KEPT_TAGS = new Set(
  "a b blockquote br caption code div em font h1 h2 h3 h4 h5 h6 hr i img li ol p pre s small span strong sub sup table tbody td tfoot th thead tr u ul".split(
    " ",
  ),
);
const VOID_TAGS = new Set(["br", "hr", "img"]);
const STYLE_PROPERTIES = new Set(
  (
    "background-color border border-bottom border-collapse border-color border-left border-radius border-right " +
    "border-spacing border-top border-width color display font-family font-size font-style font-weight height " +
    "line-height margin margin-top margin-right margin-bottom margin-left max-height max-width padding padding-top " +
    "padding-right padding-bottom padding-left text-align text-decoration vertical-align white-space width"
  ).split(" "),
);
const UNSAFE_STYLE_VALUE = /expression|javascript:|behavior:|url\(/i;
const SIZE_ATTRIBUTES = new Set([
  "border",
  "cellpadding",
  "cellspacing",
  "colspan",
  "height",
  "rowspan",
  "width",
]);
const TEXT_ATTRIBUTES = new Set(["align", "alt", "bgcolor", "title", "valign"]);
const LINK_SCHEME = /^(?:https?:|mailto:|tel:)/i;
const IMAGE_SOURCE = /^(?:https?:|cid:|data:image\/(?:png|jpeg|jpg|gif|webp);base64,)/i;

const quoteValue = (value: string) => `"${escapeHtmlText(value).replace(/"/g, "&quot;")}"`;

/** A URL as a browser would read its scheme: entities decoded, blanks and control characters gone. */
// eslint-disable-next-line no-control-regex -- control characters are exactly what a browser skips in a scheme
const schemeView = (value: string) => decodeHtmlEntities(value).replace(/[\s\u0000-\u001f\u007f]+/g, "");

function cleanStyle(value: string): string | null {
  const kept = value
    .split(";")
    .map((declaration) => declaration.trim())
    .filter((declaration) => {
      const colon = declaration.indexOf(":");
      if (colon <= 0) return false;
      const property = declaration.slice(0, colon).trim().toLowerCase();
      return STYLE_PROPERTIES.has(property) && !UNSAFE_STYLE_VALUE.test(declaration.slice(colon + 1));
    });
  return kept.length > 0 ? kept.join("; ") : null;
}

function keptAttribute(tag: string, name: string, value: string): string | null {
  if (name.startsWith("on")) return null;
  if (name === "style") return cleanStyle(value);
  if (name === "href") return tag === "a" && LINK_SCHEME.test(schemeView(value)) ? value : null;
  if (name === "src") return tag === "img" && IMAGE_SOURCE.test(schemeView(value)) ? value : null;
  if (name === "target") return tag === "a" && value.toLowerCase() === "_blank" ? "_blank" : null;
  if (SIZE_ATTRIBUTES.has(name)) return /^\d{1,5}%?$/.test(value.trim()) ? value.trim() : null;
  if (TEXT_ATTRIBUTES.has(name)) return value.length <= 200 ? value : null;
  return null;
}

function rebuildAttributes(tag: string, written: string): string {
  const out: string[] = [];
  let blank = false;
  for (const match of written.matchAll(ATTRIBUTE)) {
    const name = (match[1] ?? "").toLowerCase();
    const raw = match[2] ?? "";
    const value = decodeHtmlEntities(/^["']/.test(raw) ? raw.slice(1, -1) : raw);
    const kept = keptAttribute(tag, name, value);
    if (kept === null) continue;
    if (name === "target") blank = true;
    out.push(` ${name}=${quoteValue(kept)}`);
  }
  if (blank) out.push(' rel="noopener noreferrer"');
  return out.join("");
}

/**
 * A signature's HTML reduced to what may leave in mail: no active content,
 * only simple formatting tags, and attributes rebuilt from a short list with
 * every link and image source checked.
 */
export function sanitizeOutgoingSignatureHtml(html: string): string {
  let source = html.replace(COMMENT, "");
  let previous;
  do {
    previous = source;
    source = source.replace(CUT_WITH_CONTENT, "");
  } while (source !== previous);
  source = source.replace(LONE_CUT_TAG, "");
  return source.replace(TAG, (_whole, closing: string, rawName: string, attributes: string) => {
    const tag = rawName.toLowerCase();
    if (!KEPT_TAGS.has(tag)) return "";
    if (closing) return VOID_TAGS.has(tag) ? "" : `</${tag}>`;
    return `<${tag}${rebuildAttributes(tag, attributes)}>`;
  });
}
