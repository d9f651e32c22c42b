import { describe, expect, it } from "vitest";

import { AbortError, isAbortError, throwIfAborted } from "./abort";
import { AdapterError, type AdapterErrorCategory } from "./adapterError";
import { isNotImplementedError, notImplementedError } from "./notImplemented";

describe("AdapterError", () => {
  it.each<[AdapterErrorCategory, boolean]>([
    ["transient", true],
    ["offline", true],
    ["quota", true],
    ["auth", false],
    ["permanent", false],
    ["gone", false],
    ["aborted", false],
  ])("%s is retryable: %s", (category, retryable) => {
    expect(new AdapterError(category, "x").isRetryable()).toBe(retryable);
  });

  it("is a platform error named for itself, carrying what it was given", () => {
    const cause = new Error("socket closed");
    const err = new AdapterError("quota", "slow down", {
      cause,
      retryAfterMs: 5,
      provider: "jmap",
      httpStatus: 429,
    });
    expect(err).toBeInstanceOf(Error);
    expect(err).toMatchObject({
      name: "AdapterError",
      message: "slow down",
      retryAfterMs: 5,
      provider: "jmap",
    });
    expect(err.cause).toBe(cause);
    expect(err.httpStatus).toBe(429);
  });
});

describe("isAbortError", () => {
  it.each<[string, unknown, boolean]>([
    ["ours", new AbortError(), true],
    ["the platform's", new DOMException("The operation was aborted.", "AbortError"), true],
    ["a look-alike object", { name: "AbortError" }, true],
    ["an error saying only aborted, in any case", new Error("Aborted"), true],
    [
      "a signal's reason from abort()",
      (() => {
        const c = new AbortController();
        c.abort();
        return c.signal.reason;
      })(),
      true,
    ],
    ["a message that merely mentions it", new Error("request aborted by server"), false],
    ["a time-out", new DOMException("timed out", "TimeoutError"), false],
    ["the bare word as text", "aborted", false],
    ["null", null, false],
  ])("%s → %s", (_case, err, expected) => {
    expect(isAbortError(err)).toBe(expected);
  });

  it("has the default message", () => {
    expect(new AbortError().message).toBe("aborted");
  });

  it("throwIfAborted throws only for a fired signal", () => {
    const controller = new AbortController();
    expect(() => throwIfAborted(controller.signal)).not.toThrow();
    controller.abort();
    expect(() => throwIfAborted(controller.signal)).toThrow(AbortError);
  });
});

describe("not implemented", () => {
  it("says the words callers look for", () => {
    const err = notImplementedError("setThreadFlag", "tuta");
    expect(err.message).toBe("tuta: setThreadFlag is not implemented");
    expect(isNotImplementedError(err)).toBe(true);
    expect(isNotImplementedError(new Error("getChanges: Not Implemented for cursors"))).toBe(true);
    expect(isNotImplementedError(new Error("implemented badly"))).toBe(false);
  });
});
