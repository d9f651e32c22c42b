import { describe, expect, it } from "vitest";

import { AdapterError, type AdapterErrorCategory } from "./adapterError";
import { categorizeError, DEFAULT_QUOTA_RETRY_MS, RATE_LIMIT_RETRY_MS } from "./categorizeError";

type Context = { httpStatus?: number; retryAfterSeconds?: number };

describe("categorizeError", () => {
  it.each<[string, unknown, Context, AdapterErrorCategory, number | undefined]>([
    [
      "a network type error",
      new TypeError("NetworkError when attempting to fetch"),
      {},
      "offline",
      undefined,
    ],
    [
      "a network type error even with a status",
      new TypeError("network down"),
      { httpStatus: 500 },
      "offline",
      undefined,
    ],
    ["a type error without the word", new TypeError("Failed to fetch"), {}, "transient", undefined],
    ["a plain error saying network", new Error("network down"), {}, "transient", undefined],
    ["401", new Error("nope"), { httpStatus: 401 }, "auth", undefined],
    ["403", new Error("forbidden"), { httpStatus: 403 }, "auth", undefined],
    [
      "401 naming a rate limit stays auth",
      new Error("rateLimitExceeded"),
      { httpStatus: 401 },
      "auth",
      undefined,
    ],
    [
      "403 whose reason is a rate limit",
      new Error("rateLimitExceeded"),
      { httpStatus: 403 },
      "quota",
      RATE_LIMIT_RETRY_MS,
    ],
    [
      "403 whose reason is a user rate limit",
      new Error('{"reason":"userRateLimitExceeded"}'),
      { httpStatus: 403 },
      "quota",
      RATE_LIMIT_RETRY_MS,
    ],
    ["429 without a hint", new Error("slow down"), { httpStatus: 429 }, "quota", DEFAULT_QUOTA_RETRY_MS],
    [
      "429 with a hint",
      new Error("slow down"),
      { httpStatus: 429, retryAfterSeconds: 120 },
      "quota",
      120_000,
    ],
    ["429 with a hint of 0", new Error("slow down"), { httpStatus: 429, retryAfterSeconds: 0 }, "quota", 0],
    [
      "429 with a broken hint",
      new Error("slow down"),
      { httpStatus: 429, retryAfterSeconds: NaN },
      "quota",
      DEFAULT_QUOTA_RETRY_MS,
    ],
    ["a rate limit named without a status", new Error("userRateLimitExceeded"), {}, "quota", 14_400_000],
    ["a daily limit in any case", "DAILYLIMITEXCEEDED", {}, "quota", RATE_LIMIT_RETRY_MS],
    [
      "a daily limit beats a 5xx",
      new Error("dailyLimitExceeded"),
      { httpStatus: 503 },
      "quota",
      RATE_LIMIT_RETRY_MS,
    ],
    [
      "a daily limit beats another 4xx",
      new Error("dailyLimitExceeded"),
      { httpStatus: 400 },
      "quota",
      RATE_LIMIT_RETRY_MS,
    ],
    ["503", new Error("unavailable"), { httpStatus: 503 }, "transient", undefined],
    ["599", new Error("x"), { httpStatus: 599 }, "transient", undefined],
    ["404", new Error("not found"), { httpStatus: 404 }, "permanent", undefined],
    ["400", new Error("bad request"), { httpStatus: 400 }, "permanent", undefined],
    ["a thrown string", "something odd", {}, "transient", undefined],
    ["a 3xx", new Error("moved"), { httpStatus: 302 }, "transient", undefined],
    ["600", new Error("x"), { httpStatus: 600 }, "transient", undefined],
  ])("%s → %s", (_case, err, context, category, retryAfterMs) => {
    const result = categorizeError(err, { provider: "gmail", ...context });
    expect(result).toBeInstanceOf(AdapterError);
    expect(result.category).toBe(category);
    expect(result.retryAfterMs).toBe(retryAfterMs);
    expect(result.provider).toBe("gmail");
    expect(result.httpStatus).toBe(context.httpStatus);
  });

  it("returns an adapter error unchanged", () => {
    const original = new AdapterError("gone", "deleted", { provider: "imap" });
    expect(categorizeError(original, { provider: "gmail", httpStatus: 500 })).toBe(original);
  });

  it("keeps the message and the underlying error", () => {
    const cause = new Error("HTTP 404: no such message");
    const result = categorizeError(cause, { provider: "owa", httpStatus: 404 });
    expect(result.message).toBe("HTTP 404: no such message");
    expect(result.cause).toBe(cause);
  });

  it.each([
    ["a string", "boom", "boom"],
    ["an object with a message", { message: "from a bridge" }, "from a bridge"],
    ["a number", 42, "42"],
  ])("takes the message of %s", (_case, err, message) => {
    expect(categorizeError(err, { provider: "imap" }).message).toBe(message);
  });
});
