import type { Logger } from "../../observability/logger";
import type { SyncClock } from "../clock";
import type { BodyCommit } from "./bodyCommit";

export interface CommitBufferOptions {
  write: (commits: readonly BodyCommit[]) => Promise<void>;
  clock: SyncClock;
  log: Logger;
  batchSize: number;
  flushMs: number;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/**
 * Background bodies wait here and are written together: at `batchSize`
 * buffered, or `flushMs` after the first of a batch. A click's body is written
 * at once with whatever waits. Flushes never overlap, so commits land in order.
 */
export class CommitBuffer {
  private buffered: BodyCommit[] = [];
  private timer: unknown = null;
  private running: Promise<void> = Promise.resolve();

  constructor(private readonly options: CommitBufferOptions) {}

  get pending(): number {
    return this.buffered.length;
  }

  add(commit: BodyCommit): void {
    this.buffered.push(commit);
    if (this.buffered.length >= this.options.batchSize) {
      void this.flush();
      return;
    }
    if (this.timer === null)
      this.timer = this.options.clock.setTimeout(() => {
        this.timer = null;
        void this.flush();
      }, this.options.flushMs);
  }

  /** Writes `urgent` now, together with what is buffered; resolves once written (or failed). */
  flush(urgent?: BodyCommit): Promise<void> {
    const run = this.running.then(() => this.writeBuffered(urgent));
    this.running = run;
    return run;
  }

  /** Resolves when no flush runs and nothing waits. */
  async settled(): Promise<void> {
    while (this.buffered.length > 0 || this.timer !== null) await this.flush();
    await this.running;
  }

  stop(): void {
    if (this.timer !== null) this.options.clock.clearTimeout(this.timer);
    this.timer = null;
  }

  private async writeBuffered(urgent?: BodyCommit): Promise<void> {
    if (this.timer !== null) this.options.clock.clearTimeout(this.timer);
    this.timer = null;
    const batch = urgent ? [...this.buffered, urgent] : this.buffered;
    this.buffered = [];
    if (batch.length === 0) return;
    try {
      await this.options.write(batch);
    } catch {
      await this.writeSingly(batch);
    }
  }

  /** One bad body must not cost the others theirs. */
  private async writeSingly(batch: readonly BodyCommit[]): Promise<void> {
    let failed = 0;
    let firstError: unknown = null;
    for (const commit of batch) {
      try {
        await this.options.write([commit]);
      } catch (error) {
        failed += 1;
        firstError ??= error;
      }
    }
    if (failed > 0)
      this.options.log.warn(
        `[BodyHydrator] ${failed}/${batch.length} commits failed in batch:`,
        messageOf(firstError),
      );
  }
}
