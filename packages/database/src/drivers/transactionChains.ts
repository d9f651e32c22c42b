/**
 * Per path, a promise that settles once every transaction queued so far has
 * finished. A transaction takes its turn after the ones before it; a plain
 * statement waits for the ones requested before it.
 */
export class TransactionChains {
  private readonly tails = new Map<string, Promise<void>>();

  /** Settles when the transactions queued on `path` up to now have ended. */
  private settled(path: string): Promise<void> {
    return this.tails.get(path) ?? Promise.resolve();
  }

  /**
   * Runs `send` once the transactions queued on `path` up to now have ended;
   * with none queued, at once, so a statement leaves in the caller's own turn.
   */
  after<T>(path: string, send: () => Promise<T>): Promise<T> {
    const tail = this.tails.get(path);
    return tail ? tail.then(send) : send();
  }

  async run<T>(path: string, work: () => Promise<T>): Promise<T> {
    let open!: () => void;
    const gate = new Promise<void>((resolve) => (open = resolve));
    const prior = this.settled(path);
    const tail = prior.then(() => gate);
    this.tails.set(path, tail);
    try {
      await prior;
      return await work();
    } finally {
      open();
      // Forget a finished chain so an idle path holds no promise.
      void tail.then(() => {
        if (this.tails.get(path) === tail) this.tails.delete(path);
      });
    }
  }
}
