import type { Address } from "@corvanta/core/models/address";

/** Text made safe to stand inside HTML: "&", "<" and ">" escaped. */
export const escapeHtmlText = (text: string): string =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

/** CR LF and lone CR line endings as LF. */
export const normalizeLineEndings = (text: string): string => text.replace(/\r\n?/g, "\n");

/** Plain text as HTML: escaped, each line break a `<br>`. */
export const plainTextToHtml = (text: string): string =>
  escapeHtmlText(normalizeLineEndings(text)).replace(/\n/g, "<br>");

const TEXT_ENTITIES: Record<string, string> = {
  "&nbsp;": " ",
  "&amp;": "&",
  "&lt;": "<",
  "&gt;": ">",
  "&quot;": '"',
};

/** A mail body's HTML as plain text: breaks and paragraphs kept as line breaks, markup gone. */
export function htmlBodyToText(html: string): string {
  return normalizeLineEndings(html)
    .replace(/<(style|script)\b[\s\S]*?<\/\1\s*>/gi, "")
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<\/p\s*>/gi, "\n\n")
    .replace(/<[^>]*>/g, "")
    .replace(/&(?:nbsp|amp|lt|gt|quot);/gi, (entity) => TEXT_ENTITIES[entity.toLowerCase()] ?? entity)
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

/** "Name <address>", or the bare address when there is no name. */
export function formatAddress(address: Address): string {
  const name = address.name?.trim();
  return name ? `${name} <${address.email}>` : address.email;
}

export const formatAddressList = (list: readonly Address[]): string => list.map(formatAddress).join(", ");
