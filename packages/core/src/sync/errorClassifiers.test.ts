import { describe, expect, it } from "vitest";

import { AdapterError } from "../adapters/adapterError";
import { OAuthInvalidGrantError } from "../utils/authErrors";
import { getRetryAfterMs, isAuthError, isNotImplementedError, isOfflineError } from "./errorClassifiers";

const named = (name: string, fields: object = {}) => Object.assign(new Error("x"), { name }, fields);

describe("isAuthError", () => {
  it.each<[string, unknown, boolean]>([
    ["AdapterError auth", new AdapterError("auth", "expired"), true],
    ["AdapterError of another category, even saying 401", new AdapterError("transient", "HTTP 401"), false],
    ["status 401", { status: 401 }, true],
    ["httpStatus 403", { httpStatus: 403 }, true],
    ["code 15", { code: 15 }, true],
    ["status 500", { status: 500 }, false],
    ["the invalid-grant class", new OAuthInvalidGrantError(), true],
    ["AuthRefreshError by name", named("AuthRefreshError"), true],
    ["a bare 401 in the text", new Error("server said 401"), true],
    ["Forbidden, any case", "FORBIDDEN", true],
    ["unauthorized", new Error("request unauthorized"), true],
    ["invalid_token", new Error("invalid_token"), true],
    ["a number containing 401", new Error("id 14015 missing"), false],
    ["token refresh text", new Error("OAuth token refresh failed: 400"), true],
    ["nothing", new Error("boom"), false],
    ["null", null, false],
  ])("%s", (_, err, expected) => {
    expect(isAuthError(err)).toBe(expected);
  });
});

describe("isOfflineError", () => {
  it.each<[string, unknown, boolean]>([
    ["AdapterError offline", new AdapterError("offline", "no route"), true],
    [
      "AdapterError with an offline cause",
      new AdapterError("transient", "x", { cause: new TypeError("Failed to fetch") }),
      true,
    ],
    ["AdapterError with an offline message", new AdapterError("transient", "Network error"), true],
    ["AdapterError transient", new AdapterError("transient", "503"), false],
    ["signed-out backend token", named("BackendAccessTokenError", { kind: "signed_out" }), true],
    ["other backend token failure", named("BackendAccessTokenError", { kind: "transient" }), false],
    ["network request failed", new TypeError("Network request failed"), true],
    ["internet offline", "The Internet appears to be offline.", true],
    ["nothing", new Error("boom"), false],
  ])("%s", (_, err, expected) => {
    expect(isOfflineError(err)).toBe(expected);
  });
});

describe("getRetryAfterMs", () => {
  it.each<[string, unknown, number | null]>([
    ["an adapter's hint", new AdapterError("quota", "slow down", { retryAfterMs: 30_000 }), 30_000],
    ["a plain object", { retryAfterMs: 5 }, 5],
    ["no hint", new AdapterError("quota", "slow down"), null],
    ["not a number", { retryAfterMs: "60" }, null],
    ["not an object", "429", null],
  ])("%s", (_, err, expected) => {
    expect(getRetryAfterMs(err)).toBe(expected);
  });
});

describe("isNotImplementedError", () => {
  it.each<[string, unknown, boolean]>([
    ["the adapter's words", new Error("imap: getChanges is not implemented"), true],
    ["any case", "NOT IMPLEMENTED", true],
    ["other text", new Error("not supported"), false],
    ["not an error", 42, false],
  ])("%s", (_, err, expected) => {
    expect(isNotImplementedError(err)).toBe(expected);
  });
});
