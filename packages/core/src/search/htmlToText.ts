import { decodeHTML } from "entities";

const BLOCK_TAGS: ReadonlySet<string> = new Set([
  "div",
  "p",
  "br",
  "li",
  "tr",
  "td",
  "th",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "blockquote",
  "pre",
  "article",
  "section",
  "header",
  "footer",
]);
/** Elements removed with their content. */
const RAW_TEXT_TAGS: ReadonlySet<string> = new Set(["script", "style"]);

const REPLY_GAP = 200;
const FORWARD_SEPARATOR = "-----Original Message-----";
const ASCII_LETTER = /[A-Za-z]/;
const TAG_NAME = /[A-Za-z][A-Za-z0-9]*/y;

/**
 * Where a tag opened at `at` begins its name, or -1 when "<" there is text
 * ("a < b"): as in HTML, a tag starts with a letter, "/", "!" or "?".
 */
function tagNameStart(text: string, at: number): number {
  const next = text[at + 1] ?? "";
  if (ASCII_LETTER.test(next)) return at + 1;
  if (next === "/") return ASCII_LETTER.test(text[at + 2] ?? "") ? at + 2 : -1;
  return next === "!" || next === "?" ? at + 2 : -1;
}

function tagNameAt(text: string, at: number): string {
  TAG_NAME.lastIndex = at;
  return TAG_NAME.exec(text)?.[0].toLowerCase() ?? "";
}

/** The end of the closing tag of `name` at or after `from`, or the end of the text. */
function rawTextEnd(text: string, name: string, from: number): number {
  // As in HTML, "</script" ends the element when white space, "/" or ">" follows.
  const closing = new RegExp(`</${name}(?=[\\s/>])`, "gi");
  closing.lastIndex = from;
  const found = closing.exec(text);
  if (!found) return text.length;
  const close = text.indexOf(">", found.index);
  return close === -1 ? text.length : close + 1;
}

/**
 * Removes comments, tags and (with `markup`) script and style elements, in
 * one forward scan: every search starts where the last one ended, so hostile
 * markup costs linear time. A tag left open at the end is removed to the end.
 */
function stripTags(text: string, markup: boolean): string {
  let out = "";
  let i = 0;
  while (i < text.length) {
    const lt = text.indexOf("<", i);
    if (lt === -1) break;
    out += text.slice(i, lt);
    if (markup && text.startsWith("<!--", lt)) {
      const end = text.indexOf("-->", lt + 4);
      i = end === -1 ? text.length : end + 3;
      continue;
    }
    const nameStart = tagNameStart(text, lt);
    if (nameStart === -1) {
      out += "<";
      i = lt + 1;
      continue;
    }
    const close = text.indexOf(">", lt);
    const tagEnd = close === -1 ? text.length : close + 1;
    const name = tagNameAt(text, nameStart);
    const isClosing = text[lt + 1] === "/";
    if (markup && !isClosing && RAW_TEXT_TAGS.has(name)) {
      i = rawTextEnd(text, name, tagEnd);
      continue;
    }
    if (markup && BLOCK_TAGS.has(name)) out += "\n";
    i = tagEnd;
  }
  return out + text.slice(i);
}

/** Every character reference, named or numeric, as a browser reads text; a no-break space is a space. */
function decodeEntities(text: string): string {
  return decodeHTML(text).replace(/\u00a0/g, " ");
}

/**
 * Where the first "On … wrote:" begins, with at most 200 characters between.
 * Both searches only move forward, so the cost stays linear.
 */
function replyHeaderStart(text: string): number {
  let wrote = -1;
  for (let on = text.indexOf("On"); on !== -1; on = text.indexOf("On", on + 1)) {
    if (wrote < on + 2) {
      wrote = text.indexOf("wrote:", on + 2);
      if (wrote === -1) return -1;
    }
    if (wrote - (on + 2) <= REPLY_GAP) return on;
  }
  return -1;
}

/** Everything before the quoted original of a reply or forward. */
function withoutQuotedOriginal(text: string): string {
  let cut = text.length;
  const reply = replyHeaderStart(text);
  if (reply !== -1) cut = reply;
  const forward = text.indexOf(FORWARD_SEPARATOR);
  if (forward !== -1 && forward < cut) cut = forward;
  return text.slice(0, cut);
}

/** The words of an HTML body for the search index: markup, quoted replies and entities removed. */
export function htmlToText(html: string): string {
  const text = withoutQuotedOriginal(stripTags(decodeEntities(stripTags(html, true)), false));
  return text
    .replace(/\r\n?/g, "\n")
    .split("\n")
    .filter((line) => !line.startsWith(">"))
    .join("\n")
    .replace(/[ \t]+/g, " ")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}
