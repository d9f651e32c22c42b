import { registrableDomain } from "@corvanta/core/rendering/registrableDomain";

/** The exact domain, then its registrable domain when that differs; nothing for blank input. */
export function avatarDomainCandidates(host: string): string[] {
  const exact = host.trim().toLowerCase().replace(/\.+$/, "");
  if (!exact) return [];
  const registrable = registrableDomain(exact);
  return registrable && registrable !== exact ? [exact, registrable] : [exact];
}

const LABEL = /^(?!-)[a-z0-9-]{1,63}(?<!-)$/;

/**
 * The host name a favicon lookup may carry, as punycode, or null: no IP
 * literal, port, credentials, path or anything else a URL would read as more
 * than a name.
 */
export function checkedIconHost(domain: string): string | null {
  const raw = domain.trim().toLowerCase();
  if (!raw || raw.length > 253 || /[\s/\\@:?#[\]%]/.test(raw)) return null;
  let host: string;
  try {
    host = new URL(`https://${raw}/`).hostname;
  } catch {
    return null;
  }
  const labels = host.split(".");
  if (labels.length < 2 || !labels.every((label) => LABEL.test(label))) return null;
  // An all-digit last label is an IPv4 literal in some spelling (URL parsing normalises most of them).
  if (/^[0-9]+$/.test(labels.at(-1) ?? "")) return null;
  return host;
}
