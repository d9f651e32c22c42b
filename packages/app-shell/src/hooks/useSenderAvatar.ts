import { useEffect, useMemo, useSyncExternalStore } from "react";

import type { SenderPhotoEntry } from "@corvanta/core/models/senderPhoto";

import { getAvatarFetchers } from "../lib/senderAvatars/avatarFetchers";
import { getCachedBlobUri, onBlobUriCached, resolveBlobUri } from "../lib/senderAvatars/blobUriCache";
import { CONSUMER_MAIL_DOMAINS, GOOGLE_CONSUMER_DOMAINS } from "../lib/senderAvatars/consumerDomains";
import {
  type ResolvedAvatar,
  resolveSenderAvatar,
  resolveSenderAvatarFallback,
  type SenderAvatarFallbackInputs,
} from "../lib/senderAvatars/resolveSenderAvatar";
import { senderColor, senderInitials } from "../screens/Inbox/MessageList/rowText";
import { useInboxStore } from "../stores/inboxStore";
import { useSenderPhotoStore } from "../stores/senderPhotoStore";

export interface AvatarEnqueue {
  domain(domain: string): void;
  googlePerson(email: string, accountId: string): void;
  owaUser(email: string, accountId: string): void;
}

// Looked up at call time: before start-up registered the fetchers these do nothing.
const ENQUEUE: AvatarEnqueue = {
  domain: (domain) => getAvatarFetchers()?.domain.enqueue(domain),
  googlePerson: (email, accountId) => getAvatarFetchers()?.googlePerson.enqueue(email, accountId),
  owaUser: (email, accountId) => getAvatarFetchers()?.owaUser.enqueue(email, accountId),
};

export function useAvatarEnqueue(): AvatarEnqueue {
  return ENQUEUE;
}

// No contact store on this page yet: contact photos never match.
const NO_CONTACTS: ReadonlyMap<string, string> = new Map();

let uriVersion = 0;
const subscribeUris = (onChange: () => void) =>
  onBlobUriCached(() => {
    uriVersion += 1;
    onChange();
  });

/** Re-renders when any blob URI lands in the cache. */
function useBlobUriVersion(): number {
  return useSyncExternalStore(subscribeUris, () => uriVersion);
}

export type SenderAvatarInputs = SenderAvatarFallbackInputs & { from: "" };

/**
 * What resolving any sender's avatar reads from the stores. A list reads it
 * once for all its rows (`useSenderAvatarFrom`) instead of every avatar
 * subscribing to the stores on its own.
 */
export function useSenderAvatarInputs(): SenderAvatarInputs {
  const toggleEnabled = useInboxStore((s) => s.senderAvatars);
  const googleAccounts = useInboxStore((s) => s.googleAccountsForAvatar);
  const owaByDomain = useInboxStore((s) => s.owaAccountsByDomain);
  const photoByKey = useSenderPhotoStore((s) => s.photos);
  const version = useBlobUriVersion();
  return useMemo(
    () => ({
      from: "",
      toggleEnabled,
      contactByEmail: NO_CONTACTS,
      photoByKey: photoByKey as ReadonlyMap<string, SenderPhotoEntry>,
      googleAccounts: googleAccounts.map((account) => account.accountId),
      owaAccountsByDomain: new Map(Object.entries(owaByDomain)),
      consumerDomains: CONSUMER_MAIL_DOMAINS,
      googleConsumerDomains: GOOGLE_CONSUMER_DOMAINS,
      hasDisplayableUri: (sha: string) => version >= 0 && getCachedBlobUri(sha) !== null,
    }),
    [toggleEnabled, googleAccounts, owaByDomain, photoByKey, version],
  );
}

function enqueueFetch(result: ResolvedAvatar, enqueue: AvatarEnqueue): boolean {
  if (result.kind === "fetch-domain") enqueue.domain(result.domain);
  else if (result.kind === "fetch-google-person") enqueue.googlePerson(result.email, result.accountId);
  else if (result.kind === "fetch-owa-user") enqueue.owaUser(result.email, result.accountId);
  else return false;
  return true;
}

interface SenderResolution {
  sha: string | null;
  fetch: ResolvedAvatar | null;
}

/** The primary resolution, and the displayable fallback while the primary photo has no URI yet. */
function resolveFor(address: string, inputs: SenderAvatarFallbackInputs): SenderResolution {
  const primary = resolveSenderAvatar({
    ...inputs,
    from: address,
    ignoreContactPhoto: false,
    requireResolvablePhoto: false,
  });
  const needsFallback = primary.kind === "photo" && getCachedBlobUri(primary.sha) === null;
  const fallback = needsFallback ? resolveSenderAvatarFallback({ ...inputs, from: address }) : null;
  const sha = primary.kind === "photo" ? primary.sha : fallback?.kind === "photo" ? fallback.sha : null;
  const fetch = primary.kind.startsWith("fetch")
    ? primary
    : fallback?.kind.startsWith("fetch")
      ? fallback
      : null;
  return { sha, fetch };
}

export interface SenderAvatarView {
  sha: string | null;
  initials: string;
  bgColor: string;
}

/** A sender's picture hash when one is known, with the letter avatar's initials and colour. */
export function useSenderAvatar(address: string, enqueue: AvatarEnqueue, name?: string): SenderAvatarView {
  return useSenderAvatarFrom(useSenderAvatarInputs(), address, enqueue, name);
}

/** `useSenderAvatar` on inputs read once by the caller's list. */
export function useSenderAvatarFrom(
  inputs: SenderAvatarInputs,
  address: string,
  enqueue: AvatarEnqueue,
  name?: string,
): SenderAvatarView {
  const { sha, fetch } = useMemo(() => resolveFor(address, inputs), [address, inputs]);
  useEffect(() => {
    if (fetch) enqueueFetch(fetch, enqueue);
  }, [fetch, enqueue]);
  useEffect(() => {
    if (sha) void resolveBlobUri(sha);
  }, [sha]);
  return {
    sha,
    initials: senderInitials({ email: address, ...(name ? { name } : {}) }),
    bgColor: senderColor(address),
  };
}

export interface Participant {
  email: string;
  name?: string;
  photoUri?: string;
}

/** Each participant with `photoUri` filled where a displayable photo is known. */
export function useResolvedParticipantPhotos<T extends Participant>(
  participants: readonly T[],
  enqueue: AvatarEnqueue,
): T[] {
  const inputs = useSenderAvatarInputs();
  const resolved = useMemo(
    () => participants.map((person) => resolveFor(person.email, inputs)),
    [participants, inputs],
  );
  useEffect(() => {
    for (const { sha, fetch } of resolved) {
      if (fetch) enqueueFetch(fetch, enqueue);
      if (sha) void resolveBlobUri(sha);
    }
  }, [resolved, enqueue]);
  return participants.map((person, index) => {
    const sha = resolved[index]?.sha;
    const uri = sha ? getCachedBlobUri(sha) : null;
    return uri ? { ...person, photoUri: uri } : person;
  });
}
