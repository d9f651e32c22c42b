import type { ActivitySource, ActivityState } from "../sync/activityGate";

/** The activity bus as background work sees it, moved by hand. */
export class ScriptedActivity implements ActivitySource {
  private state: ActivityState;
  private readonly listeners = new Set<(state: ActivityState) => void>();

  constructor(initial: ActivityState = "idle") {
    this.state = initial;
  }

  getState(): ActivityState {
    return this.state;
  }

  subscribeState(listener: (state: ActivityState) => void): () => void {
    this.listeners.add(listener);
    listener(this.state);
    return () => this.listeners.delete(listener);
  }

  set(state: ActivityState): void {
    this.state = state;
    for (const listener of [...this.listeners]) listener(state);
  }

  get subscribers(): number {
    return this.listeners.size;
  }
}
