import type { SyncClock } from "./clock";

export type ActivityState = "idle" | "active" | "background";

/** The part of the page's activity bus that background work reads. */
export interface ActivitySource {
  getState(): ActivityState;
  /** Called at once with the current state, then on every change. */
  subscribeState(listener: (state: ActivityState) => void): () => void;
}

export interface ActivityGateOptions {
  bus: ActivitySource | null;
  clock: SyncClock;
  /** Counted from construction. */
  startupLockoutMs: number;
  deepIdleMs: number;
  /** Checked after the lockout; false parks the work (the device is offline). */
  shouldProceedForNetwork?: () => boolean;
  /** Every state change, after the gate's own bookkeeping. */
  onChange: () => void;
}

export type GateVerdict = { open: true } | { open: false; reason: string; wakeAt: number | null };

/**
 * Whether background work may run now: not during the start-up lockout, not
 * while the user works, in the background at once, and after a stretch of
 * idleness. One wake-up timer is kept armed for the moment it would open, so
 * parked work resumes without any new event.
 */
export class ActivityGate {
  private readonly lockoutEndsAt: number;
  private idleSince: number | null = null;
  private state: ActivityState = "idle";
  private wakeTimer: unknown = null;
  private readonly unsubscribe: () => void;

  constructor(private readonly options: ActivityGateOptions) {
    this.lockoutEndsAt = options.clock.now() + options.startupLockoutMs;
    const bus = options.bus;
    if (!bus) {
      this.unsubscribe = () => undefined;
      return;
    }
    let first = true;
    this.unsubscribe = bus.subscribeState((state) => {
      this.state = state;
      this.idleSince = state === "idle" ? options.clock.now() : null;
      this.armWake();
      if (!first) options.onChange();
      first = false;
    });
  }

  verdict(): GateVerdict {
    if (!this.options.bus) return { open: true };
    const now = this.options.clock.now();
    if (now < this.lockoutEndsAt) {
      const left = Math.ceil((this.lockoutEndsAt - now) / 1000);
      return { open: false, reason: `startup-lockout(${left}s left)`, wakeAt: this.lockoutEndsAt };
    }
    if (this.options.shouldProceedForNetwork && !this.options.shouldProceedForNetwork())
      return { open: false, reason: "network-gate", wakeAt: null };
    if (this.state === "background") return { open: true };
    if (this.state === "active") return { open: false, reason: "user-active", wakeAt: null };
    if (this.idleSince === null) return { open: false, reason: "idle-clock-unset", wakeAt: null };
    const opensAt = this.idleSince + this.options.deepIdleMs;
    if (now >= opensAt) return { open: true };
    const left = Math.ceil((opensAt - now) / 1000);
    return { open: false, reason: `deep-idle(${left}s left)`, wakeAt: opensAt };
  }

  isOpen(): boolean {
    return this.verdict().open;
  }

  /** Re-arms the single wake-up timer for the instant the gate would open. */
  armWake(): void {
    const { clock } = this.options;
    if (this.wakeTimer !== null) clock.clearTimeout(this.wakeTimer);
    this.wakeTimer = null;
    const at = this.opensAt();
    if (at === null || at <= clock.now()) return;
    this.wakeTimer = clock.setTimeout(() => {
      this.wakeTimer = null;
      this.options.onChange();
    }, at - clock.now());
  }

  dispose(): void {
    this.unsubscribe();
    if (this.wakeTimer !== null) this.options.clock.clearTimeout(this.wakeTimer);
    this.wakeTimer = null;
  }

  private opensAt(): number | null {
    if (!this.options.bus || this.state === "active") return null;
    if (this.state === "background") return this.lockoutEndsAt;
    if (this.idleSince === null) return null;
    return Math.max(this.lockoutEndsAt, this.idleSince + this.options.deepIdleMs);
  }
}
