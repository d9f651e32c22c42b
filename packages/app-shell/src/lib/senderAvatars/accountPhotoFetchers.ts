import { type PhotoFetchOutcome, PhotoFetchQueue, type PhotoFetchQueueDeps } from "./photoFetchQueue";

const AUTH_PAUSE_MS = 5 * 60_000;
const AUTH_FAILURE =
  /401|missing required authentication credential|invalid refresh_token|missing required parameter: refresh_token/i;
const SCOPE_MISSING = /scope not granted|403/i;

interface AccountItem {
  key: string;
  accountId: string;
}

type PhotoBytes = Uint8Array | null;

/** What a Google contacts adapter answers for one address. */
export interface PersonPhotoSource {
  getPersonPhoto(email: string): Promise<PhotoBytes>;
}

/** What an Outlook-on-the-web mail adapter answers for one address. */
export interface UserPhotoSource {
  getUserPhoto(email: string): Promise<PhotoBytes>;
}

type QueueDeps = Omit<PhotoFetchQueueDeps<AccountItem>, "source" | "fetchOne">;

const outcomeOf = (bytes: PhotoBytes): PhotoFetchOutcome =>
  bytes && bytes.length > 0 ? { kind: "found", bytes, contentType: "image/jpeg" } : { kind: "none" };

/** Photos of Gmail senders through the account's Google contacts adapter, looked up at fetch time. */
export class GooglePeoplePhotoFetcher {
  private readonly queue: PhotoFetchQueue<AccountItem>;
  private readonly pausedUntil = new Map<string, number>();
  private readonly scopeMissing = new Set<string>();
  private readonly now: () => number;
  private readonly log: Pick<Console, "warn">;

  constructor(
    private readonly deps: QueueDeps & { adapterFor: (accountId: string) => PersonPhotoSource | null },
  ) {
    this.now = deps.now ?? Date.now;
    this.log = deps.log ?? console;
    this.queue = new PhotoFetchQueue({
      ...deps,
      source: "google-person",
      fetchOne: (item) => this.fetch(item),
    });
  }

  enqueue(email: string, accountId: string): void {
    if (this.refuses(accountId)) return;
    this.queue.enqueue({ key: email, accountId });
  }

  idle(): Promise<void> {
    return this.queue.idle();
  }

  private refuses(accountId: string): boolean {
    return this.scopeMissing.has(accountId) || this.now() < (this.pausedUntil.get(accountId) ?? 0);
  }

  private async fetch({ key, accountId }: AccountItem): Promise<PhotoFetchOutcome> {
    if (this.refuses(accountId)) return { kind: "skip" };
    const adapter = this.deps.adapterFor(accountId);
    if (!adapter) return { kind: "skip" };
    try {
      return outcomeOf(await adapter.getPersonPhoto(key));
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      if (AUTH_FAILURE.test(message)) {
        this.pausedUntil.set(accountId, this.now() + AUTH_PAUSE_MS);
        this.queue.clear((item) => item.accountId === accountId);
        this.log.warn(`GooglePeople: auth failure on ${accountId}, pausing 300s: ${message}`);
      } else if (SCOPE_MISSING.test(message)) {
        this.scopeMissing.add(accountId);
        this.queue.clear((item) => item.accountId === accountId);
        this.log.warn(`GooglePeople: scope missing on ${accountId}, pausing enqueues until restart`);
      } else {
        this.log.warn(`GooglePeople: photo lookup failed on ${accountId}:`, error);
      }
      return { kind: "skip" };
    }
  }
}

/** Photos of colleagues on a Microsoft account's own domain through its Outlook-on-the-web adapter. */
export class OwaUserPhotoFetcher {
  private readonly queue: PhotoFetchQueue<AccountItem>;

  constructor(deps: QueueDeps & { adapterFor: (accountId: string) => UserPhotoSource | null }) {
    this.queue = new PhotoFetchQueue({
      ...deps,
      source: "owa-user",
      fetchOne: async ({ key, accountId }) => {
        const adapter = deps.adapterFor(accountId);
        return adapter ? outcomeOf(await adapter.getUserPhoto(key)) : { kind: "skip" };
      },
    });
  }

  enqueue(email: string, accountId: string): void {
    this.queue.enqueue({ key: email, accountId });
  }

  idle(): Promise<void> {
    return this.queue.idle();
  }
}
