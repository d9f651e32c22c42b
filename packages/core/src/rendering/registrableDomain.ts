import { getDomain } from "tldts";

/** The public-suffix-aware registrable domain ("eTLD+1") of a host, lower-cased, or null. */
export function registrableDomain(host: string): string | null {
  const domain = getDomain(host.trim().toLowerCase(), { allowPrivateDomains: true });
  return domain || null;
}

/** Two domains belong together when they are equal or share their registrable domain. */
export function sameRegistrableDomain(a: string, b: string): boolean {
  if (a.toLowerCase() === b.toLowerCase()) return true;
  const ra = registrableDomain(a);
  return ra !== null && ra === registrableDomain(b);
}
