import type { SyncClock } from "./clock";

export const PULL_STARTS_PER_WINDOW = 6;
export const PULL_WINDOW_MS = 60_000;

export interface PullAdmissionDeps {
  clock: SyncClock;
  /** The gates (circuit, cooldown, eligibility): false turns the request away. */
  admits(accountId: string): Promise<boolean>;
  /** A running first-page bootstrap of the account, if any. */
  runningBootstrap(accountId: string): Promise<void> | undefined;
  /** One pull cycle; never rejects. */
  run(accountId: string): Promise<void>;
  isStopped(): boolean;
}

interface AccountPulls {
  inFlight: Promise<void> | null;
  dirty: boolean;
  starts: number[];
  delayed: unknown;
}

/**
 * Collapses and serialises pull requests per account: one pull in flight
 * plus one follow-up, at most six starts a minute, none while gated.
 */
export class PullAdmission {
  private readonly accounts = new Map<string, AccountPulls>();

  constructor(private readonly deps: PullAdmissionDeps) {}

  private stateOf(accountId: string): AccountPulls {
    let state = this.accounts.get(accountId);
    if (!state) {
      state = { inFlight: null, dirty: false, starts: [], delayed: null };
      this.accounts.set(accountId, state);
    }
    return state;
  }

  async request(accountId: string): Promise<void> {
    if (this.deps.isStopped() || !(await this.deps.admits(accountId))) return;
    const bootstrap = this.deps.runningBootstrap(accountId);
    // The delta cursor must be read after the bootstrap's writes; its failure is its own.
    if (bootstrap) await bootstrap.catch(() => undefined);
    if (this.deps.isStopped()) return;

    const state = this.stateOf(accountId);
    if (state.inFlight) {
      state.dirty = true;
      return state.inFlight.then(() => {
        if (!state.dirty) return undefined;
        state.dirty = false;
        return this.request(accountId);
      });
    }

    const now = this.deps.clock.now();
    state.starts = state.starts.filter((at) => now - at < PULL_WINDOW_MS);
    if (state.starts.length >= PULL_STARTS_PER_WINDOW) {
      state.dirty = true;
      if (state.delayed === null) this.armDelayed(accountId, state, now);
      return undefined;
    }

    this.cancelDelayed(state);
    state.starts.push(now);
    const run = this.deps.run(accountId).finally(() => {
      state.inFlight = null;
      if (!state.dirty || this.deps.isStopped()) return;
      state.dirty = false;
      // Not awaited by anyone: long-lived callers are released now, the follow-up runs on its own.
      this.deps.clock.setTimeout(() => void this.request(accountId), 0);
    });
    state.inFlight = run;
    return run;
  }

  private armDelayed(accountId: string, state: AccountPulls, now: number): void {
    const oldest = state.starts[0] ?? now;
    state.delayed = this.deps.clock.setTimeout(
      () => {
        state.delayed = null;
        if (!state.dirty) return;
        state.dirty = false;
        void this.request(accountId);
      },
      oldest + PULL_WINDOW_MS - now + 1,
    );
  }

  private cancelDelayed(state: AccountPulls): void {
    if (state.delayed === null) return;
    this.deps.clock.clearTimeout(state.delayed);
    state.delayed = null;
  }

  /** No timer of this object fires after it. */
  stop(): void {
    for (const state of this.accounts.values()) this.cancelDelayed(state);
  }
}
