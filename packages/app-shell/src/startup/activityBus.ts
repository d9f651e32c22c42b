import { loudSlot } from "@corvanta/core/platform/serviceRegistry";
import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";

export type ActivityState = "idle" | "active" | "background";

export const ACTIVITY_IDLE_RESUME_MS = 2_500;

type Listener = () => void;
type StateListener = (state: ActivityState) => void;

/**
 * Whether the user is busy: "active" for a while after each input, "idle"
 * after that, "background" while the application is not in front. Background
 * work reads it to stay out of the user's way.
 */
export class ActivityBus {
  private state: ActivityState = "idle";
  private readonly listeners = new Set<Listener>();
  private readonly stateListeners = new Set<StateListener>();
  private idleTimer: unknown = null;

  constructor(
    private readonly idleResumeMs = ACTIVITY_IDLE_RESUME_MS,
    private readonly clock: SyncClock = systemClock,
  ) {}

  getState(): ActivityState {
    return this.state;
  }

  notify(): void {
    this.change("active");
    this.cancelIdleTimer();
    this.idleTimer = this.clock.setTimeout(() => {
      this.idleTimer = null;
      if (this.state === "active") this.change("idle");
    }, this.idleResumeMs);
    for (const listener of [...this.listeners]) {
      try {
        listener();
      } catch (error) {
        console.warn("[ActivityBus] listener threw:", error);
      }
    }
  }

  setBackground(background: boolean): void {
    if (background) {
      this.cancelIdleTimer();
      this.change("background");
    } else if (this.state === "background") {
      this.change("idle");
    }
  }

  /** Called on every `notify`. */
  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Called at once with the current state, then on every change. */
  subscribeState(listener: StateListener): () => void {
    this.stateListeners.add(listener);
    listener(this.state);
    return () => this.stateListeners.delete(listener);
  }

  dispose(): void {
    this.cancelIdleTimer();
    this.listeners.clear();
    this.stateListeners.clear();
  }

  private change(next: ActivityState): void {
    if (next === this.state) return;
    this.state = next;
    for (const listener of [...this.stateListeners]) listener(next);
  }

  private cancelIdleTimer(): void {
    if (this.idleTimer === null) return;
    this.clock.clearTimeout(this.idleTimer);
    this.idleTimer = null;
  }
}

const slot = loudSlot<ActivityBus>("ActivityBus", "registerActivityBus");

export const registerActivityBus = slot.register;
export const getActivityBus = slot.get;
export const hasActivityBus = slot.has;
