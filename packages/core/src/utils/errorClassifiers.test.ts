import { describe, expect, it } from "vitest";

import { OAuthAccountNotFoundError, OAuthInvalidGrantError } from "./authErrors";
import { isAuthError, isTransientError } from "./errorClassifiers";

describe("isAuthError", () => {
  it.each([
    ["an invalid-grant error", new OAuthInvalidGrantError(), true],
    ["its account-not-found subclass", new OAuthAccountNotFoundError(), true],
    ["category auth", { category: "auth" }, true],
    ["status 401", { status: 401 }, true],
    ["httpStatus 403", { httpStatus: 403 }, true],
    ["code 15", { code: 15 }, true],
    ["a refresh error by name", { name: "AuthRefreshError" }, true],
    ["invalid_grant in a message", new Error('token endpoint said {"error":"invalid_grant"}'), true],
    ["INVALID_TOKEN in bare text", "server: INVALID_TOKEN", true],
    ["the refresh failure text in any case", "oauth TOKEN REFRESH failed: 400", true],
    ["a message that merely mentions 401", new Error("HTTP 401 Unauthorized"), false],
    ["forbidden in a message", "Forbidden", false],
    ["invalid_grant inside a longer word", "xinvalid_grants", false],
    ["status 404", { status: 404 }, false],
    ["null", null, false],
  ])("%s → %s", (_case, err, expected) => {
    expect(isAuthError(err)).toBe(expected);
  });
});

describe("isTransientError", () => {
  it.each([
    ["status 503", { status: 503 }, true],
    ["httpStatus 500", { httpStatus: 500 }, true],
    ["status 404", { status: 404 }, false],
    ["status 600", { status: 600 }, false],
    ["category offline", { category: "offline" }, true],
    ["a socket code", { code: "ECONNRESET" }, true],
    ["an unknown code", { code: "EACCES" }, false],
    ["a browser fetch failure", new TypeError("Failed to fetch"), true],
    ["a hang-up in text", "Socket hang up after 3s", true],
    ["a look-up failure in text", "getaddrinfo ENOTFOUND imap.example.com", true],
    ["a plain failure", new Error("parse error"), false],
  ])("%s → %s", (_case, err, expected) => {
    expect(isTransientError(err)).toBe(expected);
  });
});
