import type { GooglePeoplePhotoFetcher, OwaUserPhotoFetcher } from "./accountPhotoFetchers";
import type { DomainIconFetcher } from "./domainIconFetcher";

export interface AvatarFetchers {
  domain: Pick<DomainIconFetcher, "enqueue">;
  googlePerson: Pick<GooglePeoplePhotoFetcher, "enqueue">;
  owaUser: Pick<OwaUserPhotoFetcher, "enqueue">;
}

let fetchers: AvatarFetchers | null = null;

export function setAvatarFetchers(next: AvatarFetchers | null): void {
  fetchers = next;
}

/** Null until start-up registered them. */
export function getAvatarFetchers(): AvatarFetchers | null {
  return fetchers;
}
