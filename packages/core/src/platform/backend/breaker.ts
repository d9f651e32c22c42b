/**
 * One circuit breaker per endpoint (method + ":" + path with its query), so a
 * client stuck in a failure loop stops hammering the backend. The table lives
 * in page memory only: a page load starts with every endpoint closed.
 */
export type Outcome = "success" | "exempt" | "client-error" | "server-error" | "network-error";
type Failure = Exclude<Outcome, "success" | "exempt">;

export type BreakerCheck =
  { allowed: true } | { allowed: false; openSince: number; cooldownRemainingMs: number };

interface BreakerState {
  outcomes: Array<{ at: number; kind: Failure }>;
  /** When the breaker opened; null while it is closed or half-open. */
  openSince: number | null;
  /** 0 until the first trip; every failed probe moves it on. Reset by a success. */
  cooldownAttempt: number;
}

const WINDOW_MS = 60_000;
const FAILURE_THRESHOLD = 10;
const WRITE_CLIENT_ERROR_THRESHOLD = 8;
const READ_CLIENT_ERROR_THRESHOLD = 5;
const WRITE_METHODS = new Set(["POST", "PATCH", "DELETE", "PUT"]);
const MINUTE = 60_000;

const breakers = new Map<string, BreakerState>();

export function classifyOutcome(status: number): Outcome {
  if (status === 0) return "network-error";
  if (status === 409) return "exempt";
  if (status >= 400 && status <= 499) return "client-error";
  if (status >= 500) return "server-error";
  return "success";
}

function cooldownMs(attempt: number): number {
  if (attempt <= 1) return 5 * MINUTE;
  return attempt === 2 ? 15 * MINUTE : 30 * MINUTE;
}

// Writes are retried by queues with their own backoff, so they get more room.
function clientErrorThreshold(key: string): number {
  const method = key.slice(0, key.indexOf(":"));
  return WRITE_METHODS.has(method) ? WRITE_CLIENT_ERROR_THRESHOLD : READ_CLIENT_ERROR_THRESHOLD;
}

export function checkBreaker(key: string): BreakerCheck {
  const state = breakers.get(key);
  if (!state || state.openSince === null) return { allowed: true };
  const elapsed = Date.now() - state.openSince;
  const cooldown = cooldownMs(state.cooldownAttempt);
  if (elapsed >= cooldown) {
    // Half-open: requests pass until the next outcome decides; concurrent probes are tolerated.
    state.openSince = null;
    return { allowed: true };
  }
  return { allowed: false, openSince: state.openSince, cooldownRemainingMs: cooldown - elapsed };
}

export function recordOutcome(key: string, outcome: Outcome): void {
  const now = Date.now();
  let state = breakers.get(key);
  if (!state) {
    state = { outcomes: [], openSince: null, cooldownAttempt: 0 };
    breakers.set(key, state);
  }
  state.outcomes = state.outcomes.filter(({ at }) => now - at <= WINDOW_MS);

  if (outcome === "success") {
    state.openSince = null;
    state.cooldownAttempt = 0;
    state.outcomes = [];
    return;
  }
  if (outcome === "exempt") {
    // A conflict proves the endpoint answers; it closes the breaker but keeps its history.
    state.openSince = null;
    return;
  }

  state.outcomes.push({ at: now, kind: outcome });
  if (state.openSince === null && state.cooldownAttempt > 0) {
    // A failed probe (or the first failure after a conflict closed it): re-open with the next cooldown.
    state.cooldownAttempt += 1;
    state.openSince = now;
    return;
  }
  const clientErrors = state.outcomes.filter(({ kind }) => kind === "client-error").length;
  if (clientErrors >= clientErrorThreshold(key) || state.outcomes.length >= FAILURE_THRESHOLD) {
    state.openSince = now;
    state.cooldownAttempt = Math.max(1, state.cooldownAttempt);
  }
}

/** Forgets every endpoint: sign-in, sign-out and a rejected session start over. */
export function resetAllBreakers(): void {
  breakers.clear();
}
