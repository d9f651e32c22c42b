/**
 * Runs `flush` a delay after work is first queued, one flush at a time. Work
 * queued while a flush runs is flushed when that one ends, never stranded.
 * `flush` handles its own failures.
 */
export class DebouncedFlush {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private running: Promise<void> | null = null;

  constructor(
    private readonly delayMs: number,
    private readonly flush: () => Promise<void>,
    private readonly hasWork: () => boolean,
  ) {}

  /** Arms the timer unless it is armed or a flush runs (which re-arms it when it ends). */
  schedule(): void {
    if (this.timer || this.running) return;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.run();
    }, this.delayMs);
  }

  /** Flushes at once, after the flush that is running, if any. */
  async now(): Promise<void> {
    this.cancel();
    if (this.running) {
      await this.running;
      this.cancel();
    }
    if (this.hasWork()) await this.run();
  }

  cancel(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  private run(): Promise<void> {
    this.running ??= (async () => {
      try {
        await this.flush();
      } finally {
        this.running = null;
        if (this.hasWork()) this.schedule();
      }
    })();
    return this.running;
  }
}
