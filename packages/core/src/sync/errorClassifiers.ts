import { AdapterError } from "../adapters/adapterError";

export { isNotImplementedError } from "../adapters/notImplemented";

// The engine's own reading of failures: broader than the shared utility, since
// a bare "401" or "forbidden" in a provider's message is enough to stop pulling.
interface ErrorFields {
  status?: unknown;
  httpStatus?: unknown;
  code?: unknown;
  name?: unknown;
  kind?: unknown;
  message?: unknown;
  cause?: unknown;
  retryAfterMs?: unknown;
}

const AUTH_NAMES = new Set(["OAuthInvalidGrantError", "OAuthAccountNotFoundError", "AuthRefreshError"]);
const AUTH_WORDS = /\b(?:401|403|unauthorized|forbidden|invalid_grant|invalid_token|ratchet)\b/i;
const OFFLINE_WORDS = /network request failed|failed to fetch|network error|internet appears to be offline/i;

function fieldsOf(err: unknown): ErrorFields | null {
  return typeof err === "object" && err !== null ? (err as ErrorFields) : null;
}

function messageOf(err: unknown): string {
  if (typeof err === "string") return err;
  const message = fieldsOf(err)?.message;
  return typeof message === "string" ? message : "";
}

/** The credentials were refused: pulling again will not help until the user reconnects. */
export function isAuthError(err: unknown): boolean {
  if (err instanceof AdapterError) return err.category === "auth";
  const fields = fieldsOf(err);
  if (fields) {
    if (fields.status === 401 || fields.status === 403) return true;
    if (fields.httpStatus === 401 || fields.httpStatus === 403) return true;
    if (fields.code === 401 || fields.code === 15) return true;
    if (typeof fields.name === "string" && AUTH_NAMES.has(fields.name)) return true;
  }
  const message = messageOf(err);
  return AUTH_WORDS.test(message) || message.includes("OAuth token refresh failed");
}

/** The device has no network, however the layer below said it. */
export function isOfflineError(err: unknown): boolean {
  if (err instanceof AdapterError) {
    if (err.category === "offline") return true;
    return (err.cause !== undefined && isOfflineError(err.cause)) || OFFLINE_WORDS.test(err.message);
  }
  const fields = fieldsOf(err);
  if (fields?.name === "BackendAccessTokenError" && fields.kind === "signed_out") return true;
  return OFFLINE_WORDS.test(messageOf(err));
}

export function getRetryAfterMs(err: unknown): number | null {
  const value = fieldsOf(err)?.retryAfterMs;
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}
