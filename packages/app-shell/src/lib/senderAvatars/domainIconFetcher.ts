import { checkedIconHost } from "./domainCandidates";
import { type PhotoFetchOutcome, PhotoFetchQueue, type PhotoFetchQueueDeps } from "./photoFetchQueue";

const BACKOFF_BASE_MS = 60_000;
const BACKOFF_MAX_MS = 30 * 60_000;
const BREAKER_THRESHOLD = 8;
const BREAKER_PAUSE_MS = 5 * 60_000;
const ICON_SIZE = 64;

export interface DomainIconFetcherDeps extends Omit<
  PhotoFetchQueueDeps<{ key: string }>,
  "source" | "fetchOne"
> {
  fetch: typeof fetch;
  /** The favicon service's checked base URL; empty means no lookups. */
  serviceBase: () => string;
  now?: () => number;
}

const LOOPBACK_HOSTS = new Set(["localhost", "127.0.0.1", "[::1]"]);

/** The favicon service's base as a build gives it: https, plain http only on loopback; else empty. */
export function checkedIconServiceBase(configured: string | undefined): string {
  const text = (configured ?? "").trim();
  if (!text) return "";
  try {
    const url = new URL(text);
    const allowed =
      url.protocol === "https:" || (url.protocol === "http:" && LOOPBACK_HOSTS.has(url.hostname));
    if (!allowed || url.username || url.password || url.search || url.hash) return "";
    return url.href.replace(/\/+$/, "");
  } catch {
    return "";
  }
}

/** Business senders' logos from the favicon service, with per-domain back-off and a network breaker. */
export class DomainIconFetcher {
  private readonly queue: PhotoFetchQueue<{ key: string }>;
  private readonly backoff = new Map<string, { failures: number; until: number }>();
  private transportErrors = 0;
  private pausedUntil = 0;
  private readonly now: () => number;
  private readonly log: Pick<Console, "warn">;

  constructor(private readonly deps: DomainIconFetcherDeps) {
    this.now = deps.now ?? Date.now;
    this.log = deps.log ?? console;
    this.queue = new PhotoFetchQueue({
      ...deps,
      source: "domain",
      fetchOne: ({ key }) => this.fetchIcon(key),
    });
  }

  enqueue(domain: string): void {
    if (this.now() < this.pausedUntil || !this.deps.serviceBase()) return;
    this.queue.enqueue({ key: domain });
  }

  idle(): Promise<void> {
    return this.queue.idle();
  }

  private async fetchIcon(domain: string): Promise<PhotoFetchOutcome> {
    const now = this.now();
    if (now < this.pausedUntil || now < (this.backoff.get(domain)?.until ?? 0)) return { kind: "skip" };
    const base = this.deps.serviceBase();
    if (!base) return { kind: "skip" };
    const host = checkedIconHost(domain);
    if (!host) return { kind: "none" };
    const url = `${base}/s2/favicons?domain=${encodeURIComponent(host)}&sz=${ICON_SIZE}`;
    let response: Response;
    let bytes: Uint8Array;
    try {
      response = await this.deps.fetch(url, {
        method: "GET",
        credentials: "omit",
        referrerPolicy: "no-referrer",
      });
      bytes = response.ok ? new Uint8Array(await response.arrayBuffer()) : new Uint8Array();
    } catch (error) {
      this.transportFailed(domain, error);
      return { kind: "skip" };
    }
    this.transportErrors = 0;
    if (response.status === 404) {
      this.backoff.delete(domain);
      return { kind: "none" };
    }
    if (!response.ok) {
      this.backedOff(domain);
      return { kind: "skip" };
    }
    this.backoff.delete(domain);
    const contentType = response.headers.get("content-type") ?? "image/png";
    if (!contentType.toLowerCase().startsWith("image/") || bytes.length === 0) return { kind: "none" };
    return { kind: "found", bytes, contentType };
  }

  private backedOff(domain: string): void {
    const failures = (this.backoff.get(domain)?.failures ?? 0) + 1;
    const delay = Math.min(BACKOFF_BASE_MS * 2 ** (failures - 1), BACKOFF_MAX_MS);
    this.backoff.set(domain, { failures, until: this.now() + delay });
  }

  private transportFailed(domain: string, error: unknown): void {
    this.backedOff(domain);
    this.transportErrors += 1;
    if (this.transportErrors < BREAKER_THRESHOLD) return;
    this.pausedUntil = this.now() + BREAKER_PAUSE_MS;
    this.queue.clear();
    this.log.warn(
      `[senderAvatars] ${this.transportErrors} consecutive favicon network failures; pausing icon fetches for 5 minutes:`,
      error,
    );
    this.transportErrors = 0;
  }
}
