import { decodeHeaderText } from "./headerText";

/** "name*" (extended), "name*0", "name*1*" (continuations, each maybe extended). */
const SECTION = /^(.*?)\*(?:(\d{1,3})(\*)?)?$/;
/** More sections than any name needs: a hostile list cannot make a long value out of many pieces. */
const MAX_SECTIONS = 100;

interface Section {
  index: number;
  extended: boolean;
  value: string;
}

/**
 * The value of a MIME parameter by name (any case) from name and value
 * pairs, as RFC 2231 writes long and non-ASCII values: "name*" with a
 * charset and percent-escapes, or continuations "name*0", "name*1*", ….
 * Extended sections are decoded in the charset the first one names; plain
 * ones may hold raw UTF-8 or RFC 2047 encoded words. Null when absent.
 */
export function mimeParameter(pairs: Iterable<readonly [string, string]>, name: string): string | null {
  const wanted = name.toLowerCase();
  let plain: string | null = null;
  const sections: Section[] = [];
  for (const [key, value] of pairs) {
    const lower = key.toLowerCase();
    if (lower === wanted) {
      plain = value;
      continue;
    }
    const match = SECTION.exec(lower);
    if (!match || match[1] !== wanted || sections.length >= MAX_SECTIONS) continue;
    const index = match[2] === undefined ? 0 : Number(match[2]);
    const extended = match[2] === undefined || match[3] === "*";
    sections.push({ index, extended, value });
  }
  if (sections.length > 0) return joinSections(sections);
  return plain === null ? null : decodeHeaderText(plain);
}

function joinSections(sections: Section[]): string {
  sections.sort((a, b) => a.index - b.index);
  let charset = "utf-8";
  let bytes: number[] = [];
  let text = "";
  const flush = () => {
    text += decodeBytes(bytes, charset);
    bytes = [];
  };
  sections.forEach((section, position) => {
    let value = section.value;
    if (section.extended && position === 0) {
      // charset'language'value; the language is of no use here.
      const parts = /^([^']*)'[^']*'(.*)$/s.exec(value);
      if (parts) {
        charset = parts[1] || "utf-8";
        value = parts[2] as string;
      }
    }
    if (!section.extended) {
      flush();
      text += decodeHeaderText(value);
      return;
    }
    for (let i = 0; i < value.length; i++) {
      const hex = value[i] === "%" ? /^[0-9a-f]{2}$/i.exec(value.slice(i + 1, i + 3)) : null;
      if (hex) {
        bytes.push(parseInt(hex[0], 16));
        i += 2;
      } else {
        bytes.push(value.charCodeAt(i) & 0xff);
      }
    }
  });
  flush();
  return text;
}

function decodeBytes(bytes: number[], charset: string): string {
  if (bytes.length === 0) return "";
  const data = new Uint8Array(bytes);
  try {
    return new TextDecoder(charset).decode(data);
  } catch {
    // An unknown charset: UTF-8 is what such names almost always are.
    return new TextDecoder("utf-8").decode(data);
  }
}
