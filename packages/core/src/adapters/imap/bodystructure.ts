import { mimeParameter } from "../../mail/mimeParameters";
import type { Attachment } from "../../models/attachment";

/** A BODYSTRUCTURE read into lists, strings and NIL (null). */
export type BodystructureNode = string | null | BodystructureNode[];

const WHITE_SPACE = new Set([" ", "\r", "\n", "\t"]);
const ATOM_END = new Set([" ", "\r", "\n", "\t", "(", ")", '"']);

/**
 * The nested-list form of a BODYSTRUCTURE value. An unclosed list ends at the
 * end of the text, so any input terminates.
 */
export function parseBodystructure(text: string): BodystructureNode {
  const reader = { text, at: 0 };
  const items = readList(reader, false);
  return items.length === 1 ? (items[0] ?? null) : items;
}

interface Reader {
  text: string;
  at: number;
}

function readList(reader: Reader, nested: boolean): BodystructureNode[] {
  const items: BodystructureNode[] = [];
  const { text } = reader;
  while (reader.at < text.length) {
    const c = text[reader.at] as string;
    if (WHITE_SPACE.has(c)) {
      reader.at++;
    } else if (c === "(") {
      reader.at++;
      items.push(readList(reader, true));
    } else if (c === ")") {
      reader.at++;
      if (nested) return items;
    } else if (c === '"') {
      items.push(readQuoted(reader));
    } else if (c === "{" && /^\{\d+\}/.test(text.slice(reader.at, reader.at + 22))) {
      items.push(readLiteral(reader));
    } else {
      const start = reader.at;
      while (reader.at < text.length && !ATOM_END.has(text[reader.at] as string)) reader.at++;
      const atom = text.slice(start, reader.at);
      items.push(atom.toUpperCase() === "NIL" ? null : atom);
    }
  }
  return items;
}

function readQuoted(reader: Reader): string {
  const { text } = reader;
  let value = "";
  reader.at++;
  while (reader.at < text.length) {
    const c = text[reader.at++] as string;
    if (c === '"') return value;
    if (c === "\\" && reader.at < text.length) value += text[reader.at++];
    else value += c;
  }
  return value;
}

function readLiteral(reader: Reader): string {
  const { text } = reader;
  const close = text.indexOf("}", reader.at);
  const size = Number(text.slice(reader.at + 1, close));
  reader.at = close + 1;
  if (text.startsWith("\r\n", reader.at)) reader.at += 2;
  const value = text.slice(reader.at, reader.at + size);
  reader.at += value.length;
  return value;
}

/** A BODYSTRUCTURE parameter list as name and value pairs. */
function* pairs(list: BodystructureNode | undefined): Generator<[string, string]> {
  if (!Array.isArray(list)) return;
  for (let i = 0; i + 1 < list.length; i += 2) {
    const key = list[i];
    const value = list[i + 1];
    if (typeof key === "string" && typeof value === "string") yield [key, value];
  }
}

/** A parameter's decoded value by name (any case): RFC 2231 sections, raw UTF-8, encoded words. */
function parameter(list: BodystructureNode | undefined, name: string): string | null {
  return mimeParameter(pairs(list), name);
}

function text(node: BodystructureNode | undefined): string | null {
  return typeof node === "string" ? node : null;
}

/** The attachments of a parsed BODYSTRUCTURE; `makeId` turns a part number into a blob id. */
export function extractAttachments(
  tree: BodystructureNode,
  makeId: (partNumber: string) => string,
): Attachment[] {
  const found: Attachment[] = [];
  walk(tree, "", makeId, found);
  return found;
}

function walk(
  node: BodystructureNode,
  prefix: string,
  makeId: (part: string) => string,
  found: Attachment[],
) {
  if (!Array.isArray(node) || node.length === 0) return;
  if (Array.isArray(node[0])) {
    let child = 0;
    for (const item of node) {
      if (!Array.isArray(item)) break;
      child++;
      walk(item, prefix === "" ? String(child) : `${prefix}.${child}`, makeId, found);
    }
    return;
  }
  const type = (text(node[0]) ?? "application").toLowerCase();
  const subtype = (text(node[1]) ?? "octet-stream").toLowerCase();
  const dispositionAt = type === "text" ? 9 : type === "message" && subtype === "rfc822" ? 11 : 8;
  const disposition = node[dispositionAt];
  const kind = Array.isArray(disposition) ? (text(disposition[0])?.toLowerCase() ?? null) : null;
  const filename =
    (Array.isArray(disposition) ? parameter(disposition[1], "filename") : null) ?? parameter(node[2], "name");
  const contentType = `${type}/${subtype}`;
  const isAttachment =
    kind === "attachment" ||
    (kind === "inline" && filename !== null) ||
    (kind === null && filename !== null && contentType !== "text/plain" && contentType !== "text/html");
  if (!isAttachment) return;
  const partNumber = prefix === "" ? "1" : prefix;
  const octets = Number(text(node[6]) ?? NaN);
  const size = Number.isFinite(octets) ? octets : 0;
  const contentId = text(node[3]);
  found.push({
    id: makeId(partNumber),
    filename: filename ?? `attachment-${partNumber}`,
    contentType,
    size: text(node[5])?.toLowerCase() === "base64" ? Math.floor(size * 0.75) : size,
    inline: kind === "inline",
    contentId: contentId === null ? null : contentId.replace(/^<|>$/g, ""),
  });
}
