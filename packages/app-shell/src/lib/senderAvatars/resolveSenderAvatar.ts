import type { SenderPhotoEntry, SenderPhotoSource } from "@corvanta/core/models/senderPhoto";

import { avatarDomainCandidates } from "./domainCandidates";

export type ResolvedAvatar =
  | { kind: "photo"; sha: string }
  | { kind: "letter" }
  | { kind: "fetch-domain"; domain: string }
  | { kind: "fetch-google-person"; email: string; accountId: string }
  | { kind: "fetch-owa-user"; email: string; accountId: string };

/** The in-memory store's key of a looked-up picture. */
export const photoKey = (source: SenderPhotoSource, key: string): string => `${source}|${key}`;

export interface SenderAvatarInputs {
  from: string;
  toggleEnabled: boolean;
  /** Address (lower-cased) -> the contact photo's blob hash. */
  contactByEmail: ReadonlyMap<string, string>;
  photoByKey: ReadonlyMap<string, SenderPhotoEntry>;
  googleAccounts: readonly string[];
  owaAccountsByDomain: ReadonlyMap<string, string>;
  consumerDomains: ReadonlySet<string>;
  googleConsumerDomains: ReadonlySet<string>;
  ignoreContactPhoto: boolean;
  /** A photo counts only when its displayable URI is cached (`hasDisplayableUri`). */
  requireResolvablePhoto: boolean;
  hasDisplayableUri?: (sha: string) => boolean;
}

const LETTER: ResolvedAvatar = { kind: "letter" };

/** Where a sender's picture comes from, or what to fetch for it; letters when nothing fits. */
export function resolveSenderAvatar(input: SenderAvatarInputs): ResolvedAvatar {
  if (!input.toggleEnabled) return LETTER;
  const email = input.from.trim().toLowerCase();
  if (!email) return LETTER;
  if (!input.ignoreContactPhoto) {
    const contactSha = input.contactByEmail.get(email);
    if (contactSha) return { kind: "photo", sha: contactSha };
  }
  const at = email.lastIndexOf("@");
  const domain = at < 0 ? "" : email.slice(at + 1);
  if (!domain) return LETTER;
  const candidates = avatarDomainCandidates(domain);
  const registrable = candidates.at(-1) ?? domain;

  // A cached photo, or a fresh fetch when it must be displayable and is not yet.
  const photoOr = (sha: string, refetch: ResolvedAvatar): ResolvedAvatar =>
    input.requireResolvablePhoto && !input.hasDisplayableUri?.(sha) ? refetch : { kind: "photo", sha };

  if (input.googleConsumerDomains.has(domain)) {
    const accountId = input.googleAccounts[0];
    if (!accountId) return LETTER;
    const fetch: ResolvedAvatar = { kind: "fetch-google-person", email, accountId };
    const entry = input.photoByKey.get(photoKey("google-person", email));
    if (!entry) return fetch;
    return entry.sha ? photoOr(entry.sha, fetch) : LETTER;
  }

  const owaAccount = input.owaAccountsByDomain.get(domain);
  if (owaAccount) {
    const fetch: ResolvedAvatar = { kind: "fetch-owa-user", email, accountId: owaAccount };
    const entry = input.photoByKey.get(photoKey("owa-user", email));
    if (!entry) return fetch;
    if (entry.sha) return photoOr(entry.sha, fetch);
  }

  if (input.consumerDomains.has(domain) || input.consumerDomains.has(registrable)) return LETTER;
  for (const candidate of candidates) {
    const sha = input.photoByKey.get(photoKey("domain", candidate))?.sha;
    if (sha) return photoOr(sha, { kind: "fetch-domain", domain: candidate });
  }
  const unknown = candidates.find((candidate) => !input.photoByKey.has(photoKey("domain", candidate)));
  return unknown ? { kind: "fetch-domain", domain: unknown } : LETTER;
}

export type SenderAvatarFallbackInputs = Omit<
  SenderAvatarInputs,
  "ignoreContactPhoto" | "requireResolvablePhoto"
>;

/** The resolver for a picture that can be shown right now: contact photos aside, displayable URIs only. */
export function resolveSenderAvatarFallback(input: SenderAvatarFallbackInputs): ResolvedAvatar {
  return resolveSenderAvatar({ ...input, ignoreContactPhoto: true, requireResolvablePhoto: true });
}
