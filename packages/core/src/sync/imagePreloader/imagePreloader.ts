import type { Logger } from "../../observability/logger";
import {
  decideRemoteContent,
  type GlobalRemoteContentMode,
  type SenderPermissionLookup,
} from "../../rendering/remoteContentPolicy";
import { extractRemoteImageUrls } from "../../rendering/remoteImages";
import { EMPTY_BLOB_SHA } from "../../utils/emptyBlob";
import type { BlobStore } from "../blobs/blobStore";
import { fetchRemoteImage } from "./remoteImageFetch";
import { isBackendProxyUrl } from "./signedProxyUrls";

const REMOTE_PER_ACCOUNT = 2;
const INLINE_FAILURES_BEFORE_OFF = 5;

interface InlineAttachment {
  id: string;
  filename: string;
  contentType: string;
  inline: boolean;
  contentId: string | null;
  blobRef: string | null;
}

/** What the preloader reads and writes of the mail store. */
export interface ImagePreloaderStore {
  accounts: { get(id: string): Promise<{ settings: { autoLoadRemoteImages?: boolean } } | null> };
  emails: { get(accountId: string, id: string): Promise<{ from: { address: string } } | null> };
  bodies: { get(accountId: string, emailId: string): Promise<{ bodyHtml: string } | null> };
  attachments: {
    listForEmail(accountId: string, emailId: string): Promise<InlineAttachment[]>;
    setBlobRef(accountId: string, emailId: string, attachmentId: string, sha: string): Promise<void>;
  };
  remoteImages: {
    get(accountId: string, url: string): Promise<{ blobRef: string } | null>;
    touch(accountId: string, url: string): Promise<void>;
    upsert(accountId: string, url: string, blobRef: string): Promise<void>;
  };
  senderPermissions: SenderPermissionLookup;
}

export interface ImagePreloaderDeps {
  db: ImagePreloaderStore;
  resolve(
    accountId: string,
  ): { downloadBlob(id: string, contentType: string, name?: string): Promise<Uint8Array> } | null;
  blobStore: Pick<BlobStore, "put" | "get">;
  /** Inline downloads per account. */
  concurrency: number;
  /** Original URL -> signed proxy URL, or null; without it no remote image is fetched. */
  signImageUrls?: (urls: string[]) => Promise<Readonly<Record<string, string>> | null>;
  /** The backend's origin: only signed URLs under its image proxy are fetched. */
  backendOrigin: string;
  /** The remote-content mode the reading pane decides with. */
  remoteContentMode: () => GlobalRemoteContentMode;
  fetch: typeof fetch;
  log: Pick<Logger, "warn" | "info">;
}

type Kind = "inline" | "remote";

interface Lane {
  queue: string[];
  keys: Set<string>;
  inFlight: number;
}

/**
 * Fetches the images a stored body will need: inline parts through the
 * account's adapter, remote images through the backend's image proxy only,
 * never from a sender's server.
 */
export class ImagePreloader {
  private lanes = new Map<string, Lane>();
  private inlineFailures = new Map<string, number>();
  private inlineOff = new Set<string>();
  private paused = false;
  private waiters: (() => void)[] = [];
  private generation = 0;

  constructor(private readonly deps: ImagePreloaderDeps) {}

  enqueueInlineCidsForEmail(accountId: string, emailId: string): void {
    this.enqueue("inline", accountId, emailId);
  }

  enqueueRemoteImagesForEmail(accountId: string, emailId: string): void {
    this.enqueue("remote", accountId, emailId);
  }

  /** The body hydrator's `onBodyHydrated`. */
  enqueueForEmail(accountId: string, emailId: string): void {
    this.enqueueInlineCidsForEmail(accountId, emailId);
    this.enqueueRemoteImagesForEmail(accountId, emailId);
  }

  /** While paused nothing new starts; running fetches finish. */
  setPaused(paused: boolean): void {
    this.paused = paused;
    if (!paused) for (const laneKey of this.lanes.keys()) this.pump(laneKey);
  }

  drain(): Promise<void> {
    if (this.idle()) return Promise.resolve();
    return new Promise((done) => this.waiters.push(done));
  }

  /** Empties every queue and count and releases drain waiters; running fetches then change nothing. */
  dispose(): void {
    this.generation += 1;
    this.lanes = new Map();
    this.inlineFailures = new Map();
    this.inlineOff = new Set();
    this.wake(true);
  }

  private enqueue(kind: Kind, accountId: string, emailId: string): void {
    const laneKey = `${kind}|${accountId}`;
    let lane = this.lanes.get(laneKey);
    if (!lane) this.lanes.set(laneKey, (lane = { queue: [], keys: new Set(), inFlight: 0 }));
    const key = `${accountId}|${emailId}`;
    if (lane.keys.has(key)) return;
    lane.keys.add(key);
    lane.queue.push(emailId);
    queueMicrotask(() => this.pump(laneKey));
  }

  private pump(laneKey: string): void {
    const lane = this.lanes.get(laneKey);
    if (!lane || this.paused) return;
    const [kind, accountId] = laneKey.split("|", 2) as [Kind, string];
    const limit = kind === "inline" ? this.deps.concurrency : REMOTE_PER_ACCOUNT;
    const generation = this.generation;
    while (lane.inFlight < limit && lane.queue.length > 0) {
      const emailId = lane.queue.shift() as string;
      lane.keys.delete(`${accountId}|${emailId}`);
      lane.inFlight += 1;
      const work =
        kind === "inline" ? this.preloadInline(accountId, emailId) : this.preloadRemote(accountId, emailId);
      void work
        .catch((error: unknown) => this.deps.log.warn(`[ImagePreloader] ${accountId}/${emailId}`, { error }))
        .finally(() => {
          if (generation !== this.generation) return;
          lane.inFlight -= 1;
          this.wake();
          this.pump(laneKey);
        });
    }
  }

  private idle(): boolean {
    return [...this.lanes.values()].every((lane) => lane.queue.length === 0 && lane.inFlight === 0);
  }

  private wake(always = false): void {
    if (!always && !this.idle()) return;
    const waiters = this.waiters;
    this.waiters = [];
    for (const done of waiters) done();
  }

  private async preloadInline(accountId: string, emailId: string): Promise<void> {
    if (this.inlineOff.has(accountId)) return;
    const adapter = this.deps.resolve(accountId);
    if (!adapter) return;
    const parts = (await this.deps.db.attachments.listForEmail(accountId, emailId)).filter(
      (part) => part.inline && part.contentId && !part.blobRef,
    );
    const generation = this.generation;
    for (const part of parts) {
      if (this.inlineOff.has(accountId) || generation !== this.generation) return;
      try {
        const bytes = await adapter.downloadBlob(part.id, part.contentType, part.filename);
        const { sha } = await this.deps.blobStore.put(bytes, part.contentType);
        await this.deps.db.attachments.setBlobRef(accountId, emailId, part.id, sha);
        this.inlineFailures.set(accountId, 0);
      } catch (error) {
        this.inlineFailed(accountId, `${accountId}/${emailId}/${part.id}`, error);
      }
    }
  }

  private inlineFailed(accountId: string, where: string, error: unknown): void {
    const failures = (this.inlineFailures.get(accountId) ?? 0) + 1;
    this.inlineFailures.set(accountId, failures);
    if (failures > INLINE_FAILURES_BEFORE_OFF) return;
    this.deps.log.warn(`[ImagePreloader] ${where}`, { error });
    if (failures < INLINE_FAILURES_BEFORE_OFF) return;
    this.inlineOff.add(accountId);
    this.deps.log.warn(
      `[ImagePreloader] disabling inline attachment preload for ${accountId} after ${failures} consecutive failures; will re-enable on next app launch`,
    );
  }

  /** Only what the reading pane would show live: the account loads images and the sender is not blocked. */
  private async remoteAllowed(accountId: string, emailId: string): Promise<boolean> {
    const account = await this.deps.db.accounts.get(accountId);
    if (account?.settings.autoLoadRemoteImages !== true) return false;
    const email = await this.deps.db.emails.get(accountId, emailId);
    if (!email) return false;
    const decision = await decideRemoteContent({
      globalMode: this.deps.remoteContentMode(),
      senderEmail: email.from.address,
      accountId,
      senderPermissions: this.deps.db.senderPermissions,
    });
    return decision.allow;
  }

  private async isCached(accountId: string, url: string): Promise<boolean> {
    const row = await this.deps.db.remoteImages.get(accountId, url);
    if (!row || row.blobRef === EMPTY_BLOB_SHA) return false;
    const blob = await this.deps.blobStore.get(row.blobRef);
    return blob !== null && (!("bytes" in blob) || blob.bytes.length > 0);
  }

  private async sign(urls: string[]): Promise<Readonly<Record<string, string>>> {
    if (!this.deps.signImageUrls) return {};
    try {
      return (await this.deps.signImageUrls(urls)) ?? {};
    } catch (error) {
      this.deps.log.warn("[ImagePreloader-remote] signImageUrls threw:", { error });
      return {};
    }
  }

  private async preloadRemote(accountId: string, emailId: string): Promise<void> {
    if (!(await this.remoteAllowed(accountId, emailId))) return;
    const body = await this.deps.db.bodies.get(accountId, emailId);
    if (!body?.bodyHtml) return;
    const pending: string[] = [];
    for (const url of extractRemoteImageUrls(body.bodyHtml)) {
      if (await this.isCached(accountId, url)) await this.deps.db.remoteImages.touch(accountId, url);
      else pending.push(url);
    }
    if (pending.length === 0) return;
    const signed = await this.sign(pending);
    const generation = this.generation;
    for (const url of pending) {
      const proxied = signed[url];
      // Never the sender's own server: an unsigned URL, or one signed elsewhere, is left for the reading pane.
      if (typeof proxied !== "string" || !isBackendProxyUrl(proxied, this.deps.backendOrigin)) continue;
      const image = await fetchRemoteImage(this.deps.fetch, proxied);
      if (generation !== this.generation) return;
      if (!image) {
        this.deps.log.info(`[ImagePreloader-remote] ${url}`);
        continue;
      }
      const { sha } = await this.deps.blobStore.put(image.bytes, image.contentType);
      await this.deps.db.remoteImages.upsert(accountId, url, sha);
    }
  }
}

let registered: ImagePreloader | null = null;

export function registerImagePreloader(preloader: ImagePreloader | null): void {
  registered = preloader;
}

export function getImagePreloader(): ImagePreloader {
  if (!registered)
    throw new Error("[app-shell] ImagePreloader not registered — call registerImagePreloader() in bootstrap");
  return registered;
}
