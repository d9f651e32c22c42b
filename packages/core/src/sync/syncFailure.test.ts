import { describe, expect, it } from "vitest";

import { AbortError } from "../adapters/abort";
import { AdapterError } from "../adapters/adapterError";
import { mapSyncFailure } from "./syncFailure";

describe("mapSyncFailure", () => {
  it.each([
    ["an abort", new AbortError(), { state: "idle" }, { aborted: true }],
    ["AdapterError aborted", new AdapterError("aborted", "cancelled"), { state: "idle" }, { aborted: true }],
    [
      "AdapterError auth",
      new AdapterError("auth", "login rejected"),
      { state: "auth_required", lastError: "login rejected" },
      { authFailure: true },
    ],
    [
      "AdapterError offline",
      new AdapterError("offline", "no net"),
      { state: "offline", lastError: "no net" },
      {},
    ],
    [
      "quota with a hint",
      new AdapterError("quota", "slow", { retryAfterMs: 864_000_000 }),
      { state: "error", lastError: "slow" },
      { cooldownMs: 864_000_000 },
    ],
    ["quota without a hint", new AdapterError("quota", "slow"), { state: "error", lastError: "slow" }, {}],
    [
      "quota that is really offline",
      new AdapterError("quota", "x", { cause: new TypeError("Failed to fetch") }),
      { state: "offline", lastError: "x" },
      {},
    ],
    [
      "AdapterError transient",
      new AdapterError("transient", "503"),
      { state: "error", lastError: "503" },
      {},
    ],
    [
      "AdapterError permanent",
      new AdapterError("permanent", "bad request"),
      { state: "error", lastError: "bad request" },
      { recoverable: false },
    ],
    [
      "an auth-like plain error",
      new Error("HTTP 401"),
      { state: "auth_required", lastError: "HTTP 401" },
      { authFailure: true },
    ],
    [
      "an offline-like plain error",
      new TypeError("Failed to fetch"),
      { state: "offline", lastError: "Failed to fetch" },
      {},
    ],
    ["any other error", new Error("boom"), { state: "error", lastError: "boom" }, { recoverable: false }],
    ["a thrown text", "weird", { state: "error", lastError: "weird" }, { recoverable: false }],
  ])("%s", (_, err, patch, fields) => {
    expect(mapSyncFailure(err)).toEqual({
      patch,
      authFailure: false,
      cooldownMs: null,
      aborted: false,
      recoverable: true,
      ...fields,
    });
  });
});
