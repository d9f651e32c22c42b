import type { Email } from "@corvanta/core/models/email";
import { decodeHtmlAttribute } from "@corvanta/core/rendering/htmlAttribute";
import { sanitizeHtml } from "@corvanta/ui/html";

import {
  escapeHtmlText,
  formatAddress,
  htmlBodyToText,
  normalizeLineEndings,
  plainTextToHtml,
} from "./mailText";

export const QUOTE_SPACER_CLASS = "corvanta-quote-spacer";
export const ATTRIBUTION_CLASS = "corvanta-attribution";

export type QuoteSource = Pick<Email, "from" | "sentAt" | "receivedAt" | "bodyHtml" | "bodyText" | "preview">;

export interface QuoteOptions {
  /** The reading pane's remote-content decision for this message; blocked unless it says otherwise. */
  remoteContentAllowed?: boolean;
}

const isValidDate = (date: Date | null | undefined): date is Date =>
  date instanceof Date && !Number.isNaN(date.getTime());

/** The locale's numeric date (day, month, year; no time). */
export function numericDate(date: Date): string {
  return new Intl.DateTimeFormat(undefined, { year: "numeric", month: "numeric", day: "numeric" }).format(
    date,
  );
}

export function attributionLine(source: Pick<QuoteSource, "from" | "sentAt" | "receivedAt">): string {
  const when = isValidDate(source.sentAt) ? source.sentAt : source.receivedAt;
  const date = isValidDate(when) ? numericDate(when) : "";
  return `On ${date}, ${formatAddress(source.from)} wrote:`;
}

const nonBlank = (text: string | null | undefined): text is string => !!text && text.trim() !== "";

// Parts of a document that must not travel into the editor, in the order they are cut.
const DOCUMENT_NOISE: readonly RegExp[] = [
  /<!doctype[^>]*>/gi,
  /<\?xml[^>]*>/gi,
  /<head\b[\s\S]*?<\/head\s*>/gi,
  /<\/?html\b[^>]*>/gi,
  /<\/?body\b[^>]*>/gi,
  /<!--\[if[\s\S]*?<!\[endif\]-->/gi,
  /<(style|script)\b[\s\S]*?<\/\1\s*>/gi,
  /<\/?(?:style|script)\b[^>]*>/gi,
  /<(?:meta|link)\b[^>]*>/gi,
  /\scontenteditable(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+))?/gi,
];

const BODY_CONTENT = /<body\b[^>]*>([\s\S]*?)(?:<\/body\s*>|$)/i;
const TAG_REST = String.raw`(?:"[^"]*"|'[^']*'|[^'">])*`;
const CID_VALUE = String.raw`(?:"\s*cid:[^"]*"|'\s*cid:[^']*'|cid:[^\s>]*)`;
const CID_IMAGE = new RegExp(String.raw`<img\b${TAG_REST}?\ssrc\s*=\s*${CID_VALUE}${TAG_REST}>`, "gi");
const ALT = /\salt\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/i;

function cidPlaceholder(tag: string): string {
  const match = ALT.exec(tag);
  const alt = decodeHtmlAttribute(match?.[1] ?? match?.[2] ?? match?.[3] ?? "").trim();
  const label = alt ? `[image: ${escapeHtmlText(alt)}]` : "[image]";
  return `<span style="color:#808080;font-style:italic">${label}</span>`;
}

/** A message's HTML cut to what a quote may hold: its body's content without document parts. */
export function cleanQuotedHtml(html: string): string {
  let source = BODY_CONTENT.exec(html)?.[1] ?? html;
  for (const pattern of DOCUMENT_NOISE) source = source.replace(pattern, "");
  return source.replace(CID_IMAGE, cidPlaceholder);
}

function quotedSourceHtml(source: QuoteSource): string {
  if (nonBlank(source.bodyHtml)) return source.bodyHtml;
  if (nonBlank(source.bodyText)) return plainTextToHtml(source.bodyText);
  if (nonBlank(source.preview)) return plainTextToHtml(source.preview);
  return "";
}

function quotedSourceText(source: QuoteSource): string {
  const text = nonBlank(source.bodyText)
    ? source.bodyText
    : nonBlank(source.bodyHtml)
      ? htmlBodyToText(source.bodyHtml)
      : (source.preview ?? "");
  return normalizeLineEndings(text).trim();
}

/**
 * The quote of a reply or forward: a typing line, the markers the signature
 * code looks for, the attribution and the cited body. The cited HTML is
 * foreign, so after the cleaning it passes the display sanitiser: no script,
 * handler, form or frame reaches the editor, and while the message's remote
 * content is blocked its images are placeholders keeping `data-original-src`.
 */
export function quoteOriginal(
  source: QuoteSource,
  options: QuoteOptions = {},
): { html: string; text: string } {
  const attribution = attributionLine(source);
  const cleaned = cleanQuotedHtml(quotedSourceHtml(source));
  const cited = sanitizeHtml(cleaned, { blockRemoteContent: options.remoteContentAllowed !== true }).html;
  const html =
    "<p><br></p>" +
    `<p class="${QUOTE_SPACER_CLASS}"><br></p>` +
    `<p class="${ATTRIBUTION_CLASS}">${escapeHtmlText(attribution)}</p>` +
    `<blockquote type="cite">${cited}</blockquote>`;
  const lines = quotedSourceText(source)
    .split("\n")
    .map((line) => `> ${line}`);
  const text = `\n\n${attribution}\n${lines.join("\n")}\n`;
  return { html, text };
}
