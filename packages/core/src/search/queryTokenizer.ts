import { KNOWN_FIELDS } from "./queryTypes";

export type QueryToken =
  | { type: "open" | "close" | "negate" | "or" | "and" | "not" }
  | { type: "phrase" | "word"; value: string }
  | { type: "operator"; name: string };

/** Tokens read from one query; the rest is ignored. Nobody types more, and it bounds the work. */
export const MAX_QUERY_TOKENS = 256;
const WHITE_SPACE = /\s/;
const KEYWORDS: Readonly<Record<string, QueryToken>> = {
  OR: { type: "or" },
  AND: { type: "and" },
  NOT: { type: "not" },
};

function endsWord(ch: string): boolean {
  return WHITE_SPACE.test(ch) || ch === "(" || ch === ")" || ch === '"' || ch === ":";
}

function endsValue(ch: string): boolean {
  return WHITE_SPACE.test(ch) || ch === "(" || ch === ")" || ch === '"';
}

/** Splits a query into tokens; every step consumes at least one character. */
export function tokenizeQuery(input: string): QueryToken[] {
  const text = input.trim();
  const tokens: QueryToken[] = [];
  let i = 0;
  while (i < text.length && tokens.length < MAX_QUERY_TOKENS) {
    const ch = text[i] as string;
    if (WHITE_SPACE.test(ch)) {
      i++;
    } else if (ch === "(" || ch === ")") {
      tokens.push({ type: ch === "(" ? "open" : "close" });
      i++;
    } else if (ch === "-" && (i === 0 || WHITE_SPACE.test(text[i - 1] as string) || text[i - 1] === "(")) {
      tokens.push({ type: "negate" });
      i++;
    } else if (ch === '"') {
      const end = text.indexOf('"', i + 1);
      const stop = end === -1 ? text.length : end;
      tokens.push({ type: "phrase", value: text.slice(i + 1, stop) });
      i = stop + 1;
    } else {
      let end = i;
      while (end < text.length && !endsWord(text[end] as string)) end++;
      if (end === i) {
        // A colon that follows no word, as in "10:30".
        i++;
        continue;
      }
      const word = text.slice(i, end);
      const name = word.toLowerCase();
      if (text[end] === ":" && KNOWN_FIELDS.has(name)) {
        tokens.push({ type: "operator", name });
        i = end + 1;
        // The value is read whole, colons and all ("before:2024-03-09T10:00",
        // "subject:re:plan"), so no part of it turns into a free-text word.
        let valueEnd = i;
        while (valueEnd < text.length && !endsValue(text[valueEnd] as string)) valueEnd++;
        if (valueEnd > i) {
          tokens.push({ type: "word", value: text.slice(i, valueEnd) });
          i = valueEnd;
        }
      } else {
        tokens.push(KEYWORDS[word] ?? { type: "word", value: word });
        i = end;
      }
    }
  }
  return tokens;
}
