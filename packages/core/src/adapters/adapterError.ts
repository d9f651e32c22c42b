/**
 * What a failed adapter call tells its caller:
 * - "transient": network blip, server 5xx, time-out — retry with back-off;
 * - "auth": rejected after the adapter's own token refresh — stop, re-authenticate;
 * - "quota": 429 or a provider limit — retry after `retryAfterMs`;
 * - "offline": no network — retry when it returns, without spending an attempt;
 * - "permanent": a 4xx that will not recover — fail at once;
 * - "gone": the target no longer exists — a triage action counts as done;
 * - "aborted": cancelled through a signal — not an error, retry later.
 */
export type AdapterErrorCategory =
  "transient" | "auth" | "quota" | "offline" | "permanent" | "gone" | "aborted";

const RETRYABLE: ReadonlySet<AdapterErrorCategory> = new Set(["transient", "offline", "quota"]);

export interface AdapterErrorOptions {
  cause?: unknown;
  /** Advisory; callers clamp it. */
  retryAfterMs?: number;
  /** A short provider code: "imap", "jmap", "gmail", "owa", "proton", "outbox", "unknown" … */
  provider?: string;
  httpStatus?: number;
}

/** Every adapter failure, with the category that decides whether and when to retry. */
export class AdapterError extends Error {
  readonly category: AdapterErrorCategory;
  readonly retryAfterMs?: number;
  readonly provider?: string;
  readonly httpStatus?: number;

  constructor(category: AdapterErrorCategory, message: string, options: AdapterErrorOptions = {}) {
    super(message, options.cause === undefined ? undefined : { cause: options.cause });
    this.name = "AdapterError";
    this.category = category;
    if (options.retryAfterMs !== undefined) this.retryAfterMs = options.retryAfterMs;
    if (options.provider !== undefined) this.provider = options.provider;
    if (options.httpStatus !== undefined) this.httpStatus = options.httpStatus;
  }

  isRetryable(): boolean {
    return RETRYABLE.has(this.category);
  }
}
