import { isAbortError } from "../abort";
import { AdapterError, type AdapterErrorCategory } from "../adapterError";
import { categorizeError } from "../categorizeError";
import { UnsupportedFlagsError } from "./unsupportedFlagsError";

const QUOTA_RETRY_MS = 15 * 60 * 1000;

interface Rule {
  test: RegExp;
  category: AdapterErrorCategory;
  retryAfterMs?: number;
}

/** Message patterns, first match wins; every test ignores case. */
const RULES: readonly Rule[] = [
  { test: /\[AUTHENTICATIONFAILED\]|LOGIN failed/i, category: "auth" },
  { test: /\[LIMIT\]/i, category: "quota", retryAfterMs: QUOTA_RETRY_MS },
  { test: /\[OVERQUOTA\]/i, category: "quota", retryAfterMs: QUOTA_RETRY_MS },
  { test: /\[INUSE\]/i, category: "transient", retryAfterMs: 5000 },
  {
    test: /IMAP BAD.*(log\s?in first|not authenticated|authenticate first)/is,
    category: "transient",
    retryAfterMs: 2000,
  },
  { test: /\bIMAP BAD\b/i, category: "permanent" },
  { test: /transport error|connection closed/i, category: "transient" },
  // The host's answers for a socket that is gone, and their look-alikes.
  {
    test: /unknown connection id|connection \S+ closed|No connection with given id|not connected|TCP_NOT_CONNECTED/i,
    category: "transient",
    retryAfterMs: 2000,
  },
  {
    test: /SMTP not configured|No archive mailbox found|No trash mailbox found|no drafts mailbox/i,
    category: "permanent",
  },
];

function messageOf(err: unknown): string {
  if (err instanceof Error) return err.message;
  return String(err);
}

/** Every failure of the IMAP adapter as an `AdapterError` with provider "imap". */
export function categorizeImapError(err: unknown): AdapterError {
  if (err instanceof AdapterError) return err;
  const options = { cause: err, provider: "imap" };
  if (isAbortError(err)) return new AdapterError("aborted", "aborted", options);
  const message = messageOf(err);
  if (err instanceof UnsupportedFlagsError) return new AdapterError("permanent", message, options);
  for (const rule of RULES) {
    if (!rule.test.test(message)) continue;
    return new AdapterError(rule.category, message, {
      ...options,
      ...(rule.retryAfterMs !== undefined && { retryAfterMs: rule.retryAfterMs }),
    });
  }
  return categorizeError(err, { provider: "imap" });
}
