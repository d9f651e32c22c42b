import { detectLinkMismatch, type PhishingWarningKind } from "./linkMismatch";

export type LinkClickOutcome =
  | { kind: "open"; href: string }
  | { kind: "blocked"; reason: "unsupported-scheme"; href: string }
  | { kind: "confirm"; warning: PhishingWarningKind };

const OPENABLE = new Set(["http:", "https:", "mailto:"]);

/** What a click on a link in a message body may do. */
export function interceptLinkClick(visibleText: string, href: string): LinkClickOutcome {
  let protocol = "";
  try {
    protocol = new URL(href).protocol;
  } catch {
    protocol = "";
  }
  if (!href || !OPENABLE.has(protocol)) return { kind: "blocked", reason: "unsupported-scheme", href };
  const warning = detectLinkMismatch(visibleText, href);
  return warning ? { kind: "confirm", warning: warning.kind } : { kind: "open", href };
}

/** A URL as the confirmation dialog previews it: trimmed and cut to `limit` characters (never under 20). */
export function formatLinkConfirmUrlPreview(text: string, limit = 180): { text: string; truncated: boolean } {
  const max = Math.max(20, limit);
  const trimmed = text.trim();
  return trimmed.length > max
    ? { text: `${trimmed.slice(0, max)}...`, truncated: true }
    : { text: trimmed, truncated: false };
}

/** Whether the link's visible text is itself a URL that differs from where it points. */
export function visibleUrlDiffers(visibleText: string, href: string): boolean {
  return /^https?:\/\//i.test(visibleText) && visibleText.toLowerCase() !== href.toLowerCase();
}

const REAL_MARKUP = /<[a-z][a-z0-9]*[\s>/]/i;

/** Whether a body holds markup worth a frame, rather than text in an HTML part. */
export function hasRealMarkup(html: string): boolean {
  return REAL_MARKUP.test(html);
}

/** The text a body without markup shows: its text part, else its preview, else nothing. */
export function webPlainBodyFallback(message: { bodyText: string; preview: string }): string | null {
  if (message.bodyText.trim() !== "") return message.bodyText;
  if (message.preview.trim() !== "") return message.preview;
  return null;
}
