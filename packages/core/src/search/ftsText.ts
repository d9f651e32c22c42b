/** Any script's letters and digits: the characters the index's tokenizer keeps. */
const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

/** A term with no letter or digit would match nothing and is dropped. */
export function hasLetterOrDigit(text: string): boolean {
  return LETTER_OR_DIGIT.test(text);
}

/**
 * User text as one FTS5 string, inner quotes doubled. Inside the quotes the
 * tokenizer, not the query syntax, splits the text, so no user input can
 * change the expression's structure.
 */
export function ftsString(text: string): string {
  return `"${text.replaceAll('"', '""')}"`;
}

/** A quoted term whose last token matches as a prefix. */
export function ftsPrefix(text: string): string {
  return `${ftsString(text)}*`;
}
