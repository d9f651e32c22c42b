import { AdapterError, type AdapterErrorCategory } from "../adapterError";
import type { ImapResponse } from "./parser";

export type ImapReplyStatus = "NO" | "BAD";

/** A BAD reply that means the session lost its login: the client must log in again. */
export const LOGIN_FIRST = /(please\s+)?log\s?in first|not authenticated|authenticate first/i;

const QUOTA_RETRY_MS = 15 * 60 * 1000;

/** Categories of the response codes of RFC 5530 and RFC 9051 that say more than "it failed". */
const CODE_CATEGORY: Record<string, { category: AdapterErrorCategory; retryAfterMs?: number }> = {
  AUTHENTICATIONFAILED: { category: "auth" },
  AUTHORIZATIONFAILED: { category: "auth" },
  EXPIRED: { category: "auth" },
  OVERQUOTA: { category: "quota", retryAfterMs: QUOTA_RETRY_MS },
  LIMIT: { category: "quota", retryAfterMs: QUOTA_RETRY_MS },
  INUSE: { category: "transient", retryAfterMs: 5000 },
  UNAVAILABLE: { category: "transient" },
  SERVERBUG: { category: "transient" },
  NONEXISTENT: { category: "gone" },
};

/** The response code of a reply text ("[OVERQUOTA] …" gives "OVERQUOTA"), or null. */
export function responseCodeOf(text: string): string | null {
  const match = /^\[([A-Za-z-]+)/.exec(text);
  return match ? (match[1] as string).toUpperCase() : null;
}

/** A command the server answered NO or BAD, with the category that decides a retry. */
export class ImapCommandError extends AdapterError {
  readonly status: ImapReplyStatus;
  readonly responseCode: string | null;

  constructor(message: string, status: ImapReplyStatus, replyText: string) {
    const responseCode = responseCodeOf(replyText);
    const known = responseCode === null ? undefined : CODE_CATEGORY[responseCode];
    const loginFirst = status === "BAD" && LOGIN_FIRST.test(replyText);
    const category = loginFirst ? "transient" : (known?.category ?? "permanent");
    const retryAfterMs = loginFirst ? 2000 : known?.retryAfterMs;
    super(category, message, { provider: "imap", ...(retryAfterMs !== undefined && { retryAfterMs }) });
    this.name = "ImapCommandError";
    this.status = status;
    this.responseCode = responseCode;
  }
}

/** "IMAP BAD: {text}", what every command rejects with on BAD. */
export function badReplyError(reply: ImapResponse): ImapCommandError {
  return new ImapCommandError(`IMAP BAD: ${reply.rest}`, "BAD", reply.rest);
}

/** "{what} failed: {reply word} {reply text}", the rejection of a changing command not answered OK. */
export function failedReplyError(what: string, reply: ImapResponse): ImapCommandError {
  const status: ImapReplyStatus = reply.command === "BAD" ? "BAD" : "NO";
  return new ImapCommandError(`${what} failed: ${reply.command} ${reply.rest}`, status, reply.rest);
}
