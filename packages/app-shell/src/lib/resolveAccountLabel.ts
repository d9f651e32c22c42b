import { fetchWithTimeout } from "@corvanta/core/utils/fetchWithTimeout";

import { MULTI_LABEL_SUFFIXES, WELL_KNOWN_PROVIDERS } from "./wellKnownMailDomains";

const LOOKUP_DEADLINE_MS = 2_500;
/**
 * The company-name service's origin, a setting of the build. Empty by
 * default: asking it sends the user's mail domain off the device.
 */
function companyLookupBase(): string {
  return (import.meta.env.VITE_CORVANTA_COMPANY_LOOKUP_BASE ?? "").trim().replace(/\/+$/, "");
}

function registrableDomain(domain: string): string {
  const labels = domain.split(".");
  if (labels.length <= 2) return domain;
  const lastTwo = labels.slice(-2).join(".");
  return labels.slice(MULTI_LABEL_SUFFIXES.has(lastTwo) ? -3 : -2).join(".");
}

interface CompanySuggestion {
  name?: unknown;
  domain?: unknown;
}

async function companyNameFor(
  candidate: string,
  lookupBase: string,
  fetchFn?: typeof fetch,
): Promise<string | null> {
  if (!lookupBase) return null;
  try {
    const url = `${lookupBase}/v1/companies/suggest?query=${encodeURIComponent(candidate)}`;
    const response = await fetchWithTimeout(url, { timeoutMs: LOOKUP_DEADLINE_MS, fetchFn });
    if (!response.ok) return null;
    const suggestions = (await response.json()) as unknown;
    if (!Array.isArray(suggestions)) return null;
    const named = (suggestions as CompanySuggestion[]).filter(
      (entry) => typeof entry?.name === "string" && entry.name.trim() !== "",
    );
    const exact = named.find((entry) => entry.domain === candidate);
    const chosen = exact ?? named[0];
    return chosen ? String(chosen.name).trim() : null;
  } catch {
    return null;
  }
}

const capitalised = (text: string): string => text.charAt(0).toUpperCase() + text.slice(1);

/** The friendly label of a newly linked account: its provider, its company, or its domain's name. */
export async function resolveAccountLabel(
  email: string,
  fetchFn?: typeof fetch,
  lookupBase: string = companyLookupBase(),
): Promise<string> {
  const at = email.indexOf("@");
  const domain =
    at < 0
      ? ""
      : email
          .slice(at + 1)
          .trim()
          .toLowerCase();
  if (!domain) return "Account";
  const registrable = registrableDomain(domain);
  const candidates = registrable === domain ? [domain] : [registrable, domain];
  for (const candidate of candidates) {
    const label = WELL_KNOWN_PROVIDERS.get(candidate);
    if (label) return label;
  }
  for (const candidate of candidates) {
    const name = await companyNameFor(candidate, lookupBase, fetchFn);
    if (name) return name;
  }
  return capitalised(registrable.split(".")[0] ?? "") || "Account";
}
