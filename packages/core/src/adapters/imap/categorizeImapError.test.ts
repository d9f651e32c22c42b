import { describe, expect, it } from "vitest";

import { AbortError } from "../abort";
import { AdapterError, type AdapterErrorCategory } from "../adapterError";
import { categorizeImapError } from "./categorizeImapError";
import { UnsupportedFlagsError } from "./unsupportedFlagsError";

describe("categorizeImapError", () => {
  it.each<[string, unknown, AdapterErrorCategory, number | undefined]>([
    ["an abort", new AbortError(), "aborted", undefined],
    ["a platform abort", new DOMException("The operation was aborted", "AbortError"), "aborted", undefined],
    ["a keyword the server drops", new UnsupportedFlagsError("no \\*"), "permanent", undefined],
    [
      "a refused login code",
      new Error("IMAP LOGIN failed: NO [AUTHENTICATIONFAILED] bad"),
      "auth",
      undefined,
    ],
    ["a refused login in other case", new Error("imap login FAILED: NO nope"), "auth", undefined],
    ["[LIMIT]", new Error("IMAP STORE failed: NO [LIMIT] too many"), "quota", 900_000],
    ["[OVERQUOTA]", new Error("APPEND failed: NO [OVERQUOTA] full"), "quota", 900_000],
    ["[INUSE]", new Error("IMAP SELECT failed: NO [INUSE] locked"), "transient", 5000],
    ["BAD asking to log in first", new Error("IMAP BAD: Please login first"), "transient", 2000],
    ["BAD asking to log in first, spaced", new Error("IMAP BAD: log in first"), "transient", 2000],
    ["BAD not authenticated", new Error("IMAP BAD: Not Authenticated"), "transient", 2000],
    ["BAD authenticate first", new Error("IMAP BAD: authenticate first"), "transient", 2000],
    ["another BAD", new Error("IMAP BAD: Error in IMAP command UID: Invalid uidset"), "permanent", undefined],
    ["a transport error", new Error("IMAP transport error: reset by peer"), "transient", undefined],
    ["a closed connection", new Error("IMAP connection closed"), "transient", undefined],
    [
      "the host's closed-socket answer",
      new Error("tcp_write: connection imap-3-17 closed"),
      "transient",
      2000,
    ],
    ["the host's unknown id", new Error("tcp_start_tls: unknown connection id"), "transient", 2000],
    ["no connection with id", new Error("No connection with given id"), "transient", 2000],
    ["not connected", new Error("socket not connected"), "transient", 2000],
    ["TCP_NOT_CONNECTED", new Error("TCP_NOT_CONNECTED"), "transient", 2000],
    ["no archive", new Error("No archive mailbox found"), "permanent", undefined],
    ["no trash", new Error("No trash mailbox found"), "permanent", undefined],
    ["no drafts", new Error("No drafts mailbox"), "permanent", undefined],
    ["no SMTP", new Error("SMTP not configured"), "permanent", undefined],
    ["anything else takes the shared rules", new Error("weird"), "transient", undefined],
  ])("%s", (_name, error, category, retryAfterMs) => {
    const categorized = categorizeImapError(error);
    expect(categorized).toBeInstanceOf(AdapterError);
    expect(categorized.category).toBe(category);
    expect(categorized.provider).toBe("imap");
    expect(categorized.retryAfterMs).toBe(retryAfterMs);
  });

  it("passes an adapter error through unchanged", () => {
    const error = new AdapterError("gone", "no such message", { provider: "imap" });
    expect(categorizeImapError(error)).toBe(error);
  });

  it("names an abort 'aborted'", () => {
    expect(categorizeImapError(new AbortError("Aborted")).message).toBe("aborted");
  });
});
