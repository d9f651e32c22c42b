import { registrableDomain } from "./registrableDomain";

export type PhishingWarningKind = "link-mismatch" | "ip-literal-href" | "obfuscated-url";

export interface PhishingWarning {
  kind: PhishingWarningKind;
  visibleText: string;
  actualHref: string;
}

const IPV4_LITERAL = /^\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}$/;
const HOST_NAME_TEXT = /^[a-z0-9-]+(?:\.[a-z0-9-]+)+$/i;

function parseUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/** What the visible text claims as a destination, as a registrable domain. */
function visibleDomain(text: string): string | null {
  const trimmed = text.trim();
  if (/^https?:\/\//i.test(trimmed)) {
    const url = parseUrl(trimmed);
    return url ? registrableDomain(url.hostname) : null;
  }
  return HOST_NAME_TEXT.test(trimmed) ? registrableDomain(trimmed) : null;
}

/** A warning for a link whose destination is not what it looks like, or null. */
export function detectLinkMismatch(visibleText: string, href: string): PhishingWarning | null {
  if (!href) return null;
  const url = parseUrl(href);
  if (!url || (url.protocol !== "http:" && url.protocol !== "https:")) return null;
  const warning = (kind: PhishingWarningKind): PhishingWarning => ({ kind, visibleText, actualHref: href });
  // The parser normalises every IPv4 spelling (octal, hex, one number) to four decimal groups.
  if (url.hostname.startsWith("[") || IPV4_LITERAL.test(url.hostname)) return warning("ip-literal-href");
  // The raw authority: parsing would have decoded a percent-encoded host.
  const authority = /^[a-z][a-z0-9+.-]*:\/\/([^/?#]*)/i.exec(href.trim())?.[1] ?? "";
  if (/%[0-9a-f]{2}/i.test(authority)) return warning("obfuscated-url");
  const actual = registrableDomain(url.hostname);
  if (!actual) return null;
  const shown = visibleDomain(visibleText);
  if (!shown) return null;
  return shown === actual ? null : warning("link-mismatch");
}
