import { OAuthInvalidGrantError } from "./authErrors";

// Errors cross many layers (adapters, the bridge, fetch) as class instances,
// plain objects or bare text, so the classifiers read fields, not types.
interface ErrorFields {
  category?: unknown;
  status?: unknown;
  httpStatus?: unknown;
  code?: unknown;
  name?: unknown;
  message?: unknown;
}

const AUTH_NAMES = new Set(["OAuthInvalidGrantError", "OAuthAccountNotFoundError", "AuthRefreshError"]);
const AUTH_WORDS = /\b(?:invalid_grant|invalid_token|ratchet)\b|OAuth token refresh failed/i;

const TRANSIENT_CODES = new Set([
  "ECONNRESET",
  "ECONNREFUSED",
  "ETIMEDOUT",
  "EAI_AGAIN",
  "ENOTFOUND",
  "ENETUNREACH",
  "EHOSTUNREACH",
]);
const TRANSIENT_WORDS =
  /\b(?:network request failed|failed to fetch|network error|internet appears to be offline|ECONNRESET|EAI_AGAIN|ENOTFOUND|ETIMEDOUT|ECONNREFUSED|socket hang up)\b/i;

function fieldsOf(err: unknown): ErrorFields | undefined {
  return typeof err === "object" && err !== null ? (err as ErrorFields) : undefined;
}

function messageOf(err: unknown): string {
  if (typeof err === "string") return err;
  const message = fieldsOf(err)?.message;
  return typeof message === "string" ? message : "";
}

/** The account's credentials are no longer accepted; retrying will not help. */
export function isAuthError(err: unknown): boolean {
  if (err instanceof OAuthInvalidGrantError) return true;
  const fields = fieldsOf(err);
  if (fields) {
    if (fields.category === "auth") return true;
    if (fields.status === 401 || fields.status === 403) return true;
    if (fields.httpStatus === 401 || fields.httpStatus === 403) return true;
    if (fields.code === 401 || fields.code === 15) return true;
    if (typeof fields.name === "string" && AUTH_NAMES.has(fields.name)) return true;
  }
  return AUTH_WORDS.test(messageOf(err));
}

/** A failure that may pass by itself: the network, the server's own trouble. */
export function isTransientError(err: unknown): boolean {
  const fields = fieldsOf(err);
  if (fields) {
    if (fields.category === "transient" || fields.category === "offline") return true;
    if (typeof fields.code === "string" && TRANSIENT_CODES.has(fields.code)) return true;
    for (const status of [fields.status, fields.httpStatus]) {
      if (typeof status === "number" && status >= 500 && status <= 599) return true;
    }
  }
  return TRANSIENT_WORDS.test(messageOf(err));
}
