import { describe, expect, it } from "vitest";

import { fileUriToPath } from "../services/fileMetadata";
import { summarizeSyncError } from "./summarizeSyncError";

describe("summarizeSyncError", () => {
  it.each([
    ["", "Sync failed"],
    ["OWA HTTP 500 from /owa/service.svc", "Microsoft servers returned an error"],
    ["owa http 401: token rejected", "Session expired — reconnect this account"],
    ["OWA HTTP 403", "Session expired — reconnect this account"],
    ["OWA HTTP 429", "Microsoft servers returned HTTP 429"],
    ["JMAP request failed: HTTP 502", "Mail server returned HTTP 502"],
    ["Network request failed", "Can't reach the mail server"],
    ["socket timeout after 20s", "Can't reach the mail server"],
    ["TypeError: fetch failed", "Can't reach the mail server"],
    ["NO [AUTHENTICATIONFAILED] Invalid credentials", "Sync failed"],
  ])("%j is %s", (raw, title) => {
    expect(summarizeSyncError(raw)).toEqual({ title, detail: raw });
  });
});

describe("fileUriToPath", () => {
  it.each([
    ["file:///home/me/My%20File.pdf", "/home/me/My File.pdf"],
    ["file:///C:/Users/me/a%25b.txt", "/C:/Users/me/a%b.txt"],
    ["/plain/path.txt", "/plain/path.txt"],
    ["file:///bad%E0%A4%A", "/bad%E0%A4%A"],
  ])("%s", (uri, path) => {
    expect(fileUriToPath(uri)).toBe(path);
  });
});
