import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { checkBreaker, classifyOutcome, recordOutcome, resetAllBreakers, type Outcome } from "./breaker";

const MINUTE = 60_000;

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-03-01T10:00:00Z") });
  resetAllBreakers();
});

afterEach(() => {
  vi.useRealTimers();
});

const isOpen = (key: string) => !checkBreaker(key).allowed;

function record(key: string, outcome: Outcome, times = 1, spacingMs = 0): void {
  for (let i = 0; i < times; i++) {
    recordOutcome(key, outcome);
    vi.advanceTimersByTime(spacingMs);
  }
}

function trip(key: string): void {
  record(key, "server-error", 10);
  expect(isOpen(key)).toBe(true);
}

describe("classifyOutcome", () => {
  it.each([
    [0, "network-error"],
    [101, "success"],
    [200, "success"],
    [204, "success"],
    [304, "success"],
    [400, "client-error"],
    [404, "client-error"],
    [409, "exempt"],
    [429, "client-error"],
    [499, "client-error"],
    [500, "server-error"],
    [503, "server-error"],
  ] as const)("status %i is %s", (status, outcome) => {
    expect(classifyOutcome(status)).toBe(outcome);
  });
});

describe("tripping", () => {
  it.each([
    ["GET client errors", "GET:/api/me", "client-error", 5],
    ["POST client errors", "POST:/api/vault/push", "client-error", 8],
    ["PATCH client errors", "PATCH:/api/devices/1", "client-error", 8],
    ["DELETE client errors", "DELETE:/api/devices/1", "client-error", 8],
    ["PUT client errors", "PUT:/api/x", "client-error", 8],
    ["GET server errors", "GET:/api/me", "server-error", 10],
    ["POST server errors", "POST:/api/x", "server-error", 10],
    ["network errors", "GET:/api/x", "network-error", 10],
  ] as const)("%s open the breaker at the %i-th, not before", (_label, key, outcome, threshold) => {
    record(key, outcome, threshold - 1);
    expect(isOpen(key)).toBe(false);
    record(key, outcome);
    expect(checkBreaker(key)).toEqual({
      allowed: false,
      openSince: Date.now(),
      cooldownRemainingMs: 5 * MINUTE,
    });
  });

  it("counts client, server and network failures together towards ten", () => {
    const key = "POST:/api/x";
    record(key, "client-error", 7);
    record(key, "network-error", 2);
    expect(isOpen(key)).toBe(false);
    record(key, "server-error");
    expect(isOpen(key)).toBe(true);
  });

  it("forgets failures older than the minute window", () => {
    const key = "GET:/api/me";
    record(key, "client-error", 20, MINUTE + 1);
    expect(isOpen(key)).toBe(false);
    record(key, "client-error", 4, 1_000);
    vi.advanceTimersByTime(MINUTE - 3_000);
    // The first of the four has left the window.
    record(key, "client-error");
    expect(isOpen(key)).toBe(false);
  });

  it.each([
    ["a conflict", "exempt"],
    ["a success", "success"],
  ] as const)("does not count %s", (_label, outcome) => {
    const key = "GET:/api/me";
    record(key, "client-error", 4);
    record(key, outcome, 5);
    expect(isOpen(key)).toBe(false);
  });

  it("starts the count afresh after a success", () => {
    const key = "GET:/api/me";
    record(key, "client-error", 4);
    record(key, "success");
    record(key, "client-error", 4);
    expect(isOpen(key)).toBe(false);
  });

  it("keeps every endpoint apart: method, path and query make the key", () => {
    trip("GET:/api/a");
    expect(["POST:/api/a", "GET:/api/b", "GET:/api/a?x=1"].map(isOpen)).toEqual([false, false, false]);
  });
});

describe("cooldown and probes", () => {
  it("refuses for five minutes, then lets a probe through", () => {
    const key = "GET:/api/me";
    trip(key);
    vi.advanceTimersByTime(5 * MINUTE - 1);
    expect(checkBreaker(key)).toMatchObject({ allowed: false, cooldownRemainingMs: 1 });
    vi.advanceTimersByTime(1);
    expect(checkBreaker(key)).toEqual({ allowed: true });
    // Half-open: every request passes until an outcome is recorded.
    expect(checkBreaker(key)).toEqual({ allowed: true });
  });

  it("re-opens after failed probes for 15 minutes, then 30 minutes from then on", () => {
    const key = "GET:/api/me";
    trip(key);
    for (const cooldown of [5, 15, 30, 30]) {
      vi.advanceTimersByTime(cooldown * MINUTE);
      expect(isOpen(key)).toBe(false);
      record(key, "network-error");
      expect(checkBreaker(key)).toMatchObject({ allowed: false });
    }
    expect(checkBreaker(key)).toMatchObject({ cooldownRemainingMs: 30 * MINUTE });
  });

  it("clears the endpoint completely after a successful probe", () => {
    const key = "GET:/api/me";
    trip(key);
    vi.advanceTimersByTime(5 * MINUTE);
    expect(isOpen(key)).toBe(false);
    record(key, "success");
    // A single failure no longer re-opens it, and the next trip waits five minutes again.
    record(key, "client-error");
    expect(isOpen(key)).toBe(false);
    record(key, "client-error", 4);
    expect(checkBreaker(key)).toMatchObject({ cooldownRemainingMs: 5 * MINUTE });
  });

  it("is closed by a conflict while open, and the next failure re-opens it with the next cooldown", () => {
    const key = "POST:/api/vault/push";
    trip(key);
    record(key, "exempt");
    expect(isOpen(key)).toBe(false);
    record(key, "client-error");
    expect(checkBreaker(key)).toMatchObject({ allowed: false, cooldownRemainingMs: 15 * MINUTE });
  });

  it("restarts the cooldown only while failures of bypassing calls still reach the threshold", () => {
    const key = "GET:/api/me";
    trip(key);
    vi.advanceTimersByTime(10_000);
    record(key, "server-error");
    expect(checkBreaker(key)).toMatchObject({ cooldownRemainingMs: 5 * MINUTE });
    // Two minutes on, the window holds one failure: the cooldown runs on.
    vi.advanceTimersByTime(2 * MINUTE);
    record(key, "server-error");
    expect(checkBreaker(key)).toMatchObject({ cooldownRemainingMs: 3 * MINUTE });
  });

  it("forgets every endpoint on reset", () => {
    trip("GET:/api/a");
    trip("POST:/api/b");
    resetAllBreakers();
    expect(["GET:/api/a", "POST:/api/b"].map(isOpen)).toEqual([false, false]);
    // The attempt counts went too: the next trip waits five minutes, not fifteen.
    trip("GET:/api/a");
    expect(checkBreaker("GET:/api/a")).toMatchObject({ cooldownRemainingMs: 5 * MINUTE });
  });
});
