import { AdapterError } from "./adapterError";

/** A 429 without a retry hint waits this long. */
export const DEFAULT_QUOTA_RETRY_MS = 15 * 60 * 1000;
/** A provider's named rate or daily limit waits this long. */
export const RATE_LIMIT_RETRY_MS = 4 * 60 * 60 * 1000;

const RATE_LIMIT_WORDS = /dailyLimitExceeded|rateLimitExceeded|userRateLimitExceeded/i;

export interface CategorizeContext {
  provider: string;
  httpStatus?: number;
  retryAfterSeconds?: number;
}

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message;
  if (typeof err === "object" && err !== null) {
    const { message } = err as { message?: unknown };
    if (typeof message === "string") return message;
  }
  return String(err);
}

function quotaRetryMs(retryAfterSeconds: number | undefined): number {
  return retryAfterSeconds !== undefined && Number.isFinite(retryAfterSeconds) && retryAfterSeconds >= 0
    ? retryAfterSeconds * 1000
    : DEFAULT_QUOTA_RETRY_MS;
}

/**
 * The one mapping adapters apply at their boundary. Rules in order; anything
 * unrecognised is transient, since "permanent" would poison the account.
 */
export function categorizeError(err: unknown, context: CategorizeContext): AdapterError {
  if (err instanceof AdapterError) return err;

  const { provider, httpStatus: status, retryAfterSeconds } = context;
  const message = messageOf(err);
  const make = (category: AdapterError["category"], retryAfterMs?: number) =>
    new AdapterError(category, message, {
      cause: err,
      provider,
      ...(status !== undefined && { httpStatus: status }),
      ...(retryAfterMs !== undefined && { retryAfterMs }),
    });
  const rateLimited = RATE_LIMIT_WORDS.test(message);

  if (err instanceof TypeError && /network/i.test(message)) return make("offline");
  // Google answers its rate limits with 403: that is a wait, not a sign-in problem.
  if (status === 401 || (status === 403 && !rateLimited)) return make("auth");
  if (status === 429) return make("quota", quotaRetryMs(retryAfterSeconds));
  if (rateLimited) return make("quota", RATE_LIMIT_RETRY_MS);
  if (status !== undefined && status >= 500 && status <= 599) return make("transient");
  if (status !== undefined && status >= 400 && status <= 499) return make("permanent");
  return make("transient");
}
