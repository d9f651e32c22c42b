const NAMED_ENTITIES: Record<string, string> = {
  nbsp: " ",
  amp: "&",
  lt: "<",
  gt: ">",
  quot: '"',
  "#39": "'",
};

function decodeEntity(whole: string, body: string): string {
  const lower = body.toLowerCase();
  const named = NAMED_ENTITIES[lower];
  if (named !== undefined) return named;
  const code = lower.startsWith("#x")
    ? parseInt(lower.slice(2), 16)
    : lower.startsWith("#")
      ? parseInt(lower.slice(1), 10)
      : NaN;
  return Number.isInteger(code) && code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : whole;
}

/** The entities signatures use, named and numeric, decoded in one pass. */
export const decodeHtmlEntities = (text: string): string =>
  text.replace(/&(nbsp|amp|lt|gt|quot|#39|#\d+|#x[0-9a-f]+);/gi, decodeEntity);

/** A signature's HTML as plain text: blocks and breaks as line breaks, list items with "- ". */
export function signatureHtmlToText(html: string): string {
  const markupless = html
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<\/(?:p|div|blockquote|li|tr|h[1-6]|table|thead|tbody|tfoot|ul|ol)\s*>/gi, "\n")
    .replace(/<li\b[^>]*>/gi, "- ")
    .replace(/<[^>]*>/g, "");
  return decodeHtmlEntities(markupless)
    .replace(/\r\n?/g, "\n")
    .replace(/[^\S\n]*\n[^\S\n]*/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

/** Whether a plain-text field holds markup or entities, and so needs the HTML conversion. */
export const looksLikeMarkup = (text: string): boolean =>
  /<[a-z/!][^>]*>|&(?:#\d+|#x[0-9a-f]+|[a-z]+);/i.test(text);
