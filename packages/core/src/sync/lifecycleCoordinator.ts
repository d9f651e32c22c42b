import type { Logger } from "../observability/logger";
import type { PowerEvents } from "../platform/powerEvents";
import type { SyncClock } from "./clock";

export const RESUME_DELAY_MS = 10_000;

export interface LifecycleCallbacks {
  onSuspend(): Promise<void>;
  onResume(): Promise<void>;
}

type ResumeSource = "resume" | "online";

/**
 * Turns the device's power and network events into one suspend and one
 * delayed resume: a wake-up is acted on only after 10 s without a new sleep.
 */
export class LifecycleCoordinator {
  private suspended = false;
  private resumeTimer: unknown = null;
  private readonly unsubscribers: (() => void)[];

  constructor(
    events: PowerEvents,
    private readonly callbacks: LifecycleCallbacks,
    private readonly clock: SyncClock,
    private readonly log: Logger,
  ) {
    this.unsubscribers = [
      events.on("suspend", () => void this.handleSuspend()),
      events.on("offline", () => void this.handleSuspend()),
      events.on("resume", ({ offlineMs }) => this.handleResume(offlineMs, "resume")),
      events.on("online", () => this.handleResume(0, "online")),
    ];
  }

  private async handleSuspend(): Promise<void> {
    const hadResumePending = this.cancelResume();
    if (this.suspended) {
      if (hadResumePending) this.log.info("[SyncEngine] resume cancelled due to re-suspend");
      return;
    }
    // Before anything awaits, so a resume posted in the same turn sees it.
    this.suspended = true;
    this.log.info("[SyncEngine] suspending");
    try {
      await this.callbacks.onSuspend();
    } catch (error) {
      this.log.warn("[SyncEngine] onSuspend error", error);
      this.suspended = false;
    }
  }

  private handleResume(offlineMs: number, source: ResumeSource): void {
    if (!this.suspended && source !== "online") return;
    if (this.resumeTimer !== null) return;
    this.log.info("[SyncEngine] resume scheduled", { delayMs: RESUME_DELAY_MS, offlineMs, source });
    this.resumeTimer = this.clock.setTimeout(() => {
      this.resumeTimer = null;
      this.suspended = false;
      this.callbacks
        .onResume()
        .catch((error: unknown) => this.log.warn("[SyncEngine] onResume error", error));
    }, RESUME_DELAY_MS);
  }

  private cancelResume(): boolean {
    if (this.resumeTimer === null) return false;
    this.clock.clearTimeout(this.resumeTimer);
    this.resumeTimer = null;
    return true;
  }

  dispose(): void {
    this.cancelResume();
    for (const unsubscribe of this.unsubscribers) unsubscribe();
  }
}
