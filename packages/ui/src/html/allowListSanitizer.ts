import sanitize from "sanitize-html";

import {
  blockedImage,
  cleanStyleSheet,
  cutRemoteBackgrounds,
  filterSrcset,
  REMOTE_URL,
  URL_ATTRIBUTES,
  urlVerdict,
} from "./sanitizeRules";
import { emptyCounts, type StrippedCounts } from "./sanitizeTypes";

const TAGS = [
  "html",
  "head",
  "body",
  "base",
  "meta",
  "link",
  "style",
  "title",
  "address",
  "article",
  "aside",
  "footer",
  "header",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "hgroup",
  "main",
  "nav",
  "section",
  "blockquote",
  "dd",
  "div",
  "dl",
  "dt",
  "figcaption",
  "figure",
  "hr",
  "li",
  "menu",
  "ol",
  "p",
  "pre",
  "ul",
  "a",
  "abbr",
  "b",
  "bdi",
  "bdo",
  "br",
  "cite",
  "code",
  "data",
  "dfn",
  "em",
  "i",
  "kbd",
  "mark",
  "q",
  "rb",
  "rp",
  "rt",
  "rtc",
  "ruby",
  "s",
  "samp",
  "small",
  "span",
  "strong",
  "sub",
  "sup",
  "time",
  "u",
  "var",
  "wbr",
  "caption",
  "col",
  "colgroup",
  "picture",
  "source",
  "table",
  "tbody",
  "td",
  "tfoot",
  "th",
  "thead",
  "tr",
  "img",
  // Kept only to become empty spans below.
  "form",
  "input",
  "button",
  "textarea",
  "select",
];

const COMMON_ATTRIBUTES = [
  "abbr",
  "align",
  "alt",
  "axis",
  "bgcolor",
  "border",
  "cellpadding",
  "cellspacing",
  "char",
  "charoff",
  "class",
  "clear",
  "color",
  "colspan",
  "compact",
  "coords",
  "data-*",
  "dir",
  "face",
  "headers",
  "height",
  "hspace",
  "id",
  "ismap",
  "lang",
  "name",
  "nohref",
  "nowrap",
  "rel",
  "rev",
  "role",
  "rowspan",
  "scope",
  "shape",
  "size",
  "span",
  "start",
  "style",
  "summary",
  "tabindex",
  "title",
  "type",
  "usemap",
  "valign",
  "value",
  "vspace",
  "width",
  "aria-*",
];

const CELL = ["colspan", "rowspan", "width", "height", "align", "valign", "style", "bgcolor"];
const ATTRIBUTES: Record<string, string[]> = {
  "*": COMMON_ATTRIBUTES,
  a: ["href", "target", "name", "rel"],
  img: ["src", "srcset", "alt", "title", "width", "height", "border", "style"],
  source: ["srcset", "media", "sizes", "type", "width", "height"],
  td: CELL,
  th: CELL,
  table: ["width", "height", "align", "valign", "style", "bgcolor", "border", "cellpadding", "cellspacing"],
};

const EMPTIED = new Set(["meta", "form", "input", "button", "textarea", "select"]);

/** The attributes of one element after the shared rules. */
function cleanAttributes(
  tag: string,
  attribs: Record<string, string>,
  blocking: boolean,
  counts: StrippedCounts,
): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [rawName, value] of Object.entries(attribs)) {
    const name = rawName.toLowerCase();
    if (name.startsWith("on")) {
      counts.eventHandlers++;
      continue;
    }
    if (name === "srcset") {
      const filtered = filterSrcset(value, blocking, counts);
      if (filtered !== null) out[rawName] = filtered;
      continue;
    }
    if (URL_ATTRIBUTES.has(name)) {
      const verdict = urlVerdict(value);
      if (verdict === "drop-script") counts.jsUris++;
      if (verdict !== "keep") continue;
      if (blocking && REMOTE_URL.test(value.trim())) {
        if (tag === "img" && name === "src") {
          const blocked = blockedImage(value.trim());
          out["data-original-src"] = blocked.original;
          out[rawName] = blocked.src;
          counts.remoteImages++;
          continue;
        }
        // A remote link or background stays; the frame's policy keeps backgrounds from loading.
        counts[name === "href" ? "remoteLinks" : "remoteImages"]++;
      }
    }
    if (name === "style" && blocking) {
      const cut = cutRemoteBackgrounds(value, counts);
      if (cut !== null) out[rawName] = cut;
      continue;
    }
    out[rawName] = value;
  }
  return out;
}

const SCRIPT_OR_NOSCRIPT = /<(script|noscript)\b[\s\S]*?<\/\1\s*>/gi;
const STYLE_ELEMENT = /(<style\b[^>]*>)([\s\S]*?)(<\/style\s*>)/gi;

/** The allow-list display sanitiser, the fallback when the parser-based one cannot run. */
export function allowListDisplayHtml(
  html: string,
  blocking: boolean,
): { html: string; stripped: StrippedCounts } {
  const counts = emptyCounts();
  const withoutScripts = html.replace(SCRIPT_OR_NOSCRIPT, () => {
    counts.scripts++;
    return "";
  });
  const cleaned = sanitize(withoutScripts, {
    allowedTags: TAGS,
    allowedAttributes: ATTRIBUTES,
    allowedSchemes: ["http", "https", "mailto", "cid", "data"],
    allowedSchemesByTag: { img: ["http", "https", "cid", "data"] },
    allowedSchemesAppliedToAttributes: ["href", "src", "action", "formaction", "background"],
    allowVulnerableTags: true,
    parseStyleAttributes: false,
    transformTags: {
      "*": (tagName, attribs) => {
        if (tagName === "meta" && /refresh/i.test(attribs["http-equiv"] ?? "")) counts.metaRefresh++;
        if (EMPTIED.has(tagName)) {
          if (tagName !== "meta") counts.forms++;
          return { tagName: "span", attribs: {} };
        }
        return { tagName, attribs: cleanAttributes(tagName, attribs, blocking, counts) };
      },
    },
    // Script and noscript go with everything inside them (the library would keep a noscript's children).
    nonTextTags: ["script", "noscript", "style", "textarea", "option"],
  });
  return {
    html: cleaned.replace(
      STYLE_ELEMENT,
      (_all, open: string, css: string, close: string) => open + cleanStyleSheet(css, blocking) + close,
    ),
    stripped: counts,
  };
}
