// One counter for every list, so entries are told apart across lists too.
let nextId = 1;

/** Handlers in the order they subscribed; each subscription removes only itself. */
export class SubscriberList<Args extends unknown[], Result = void> {
  private entries: Array<{ id: number; handler: (...args: Args) => Result }> = [];

  add(handler: (...args: Args) => Result): () => void {
    const id = nextId++;
    this.entries.push({ id, handler });
    return () => {
      this.entries = this.entries.filter((entry) => entry.id !== id);
    };
  }

  get size(): number {
    return this.entries.length;
  }

  /** Calls every handler with `args` and gives their answers, oldest first. */
  callAll(...args: Args): Result[] {
    // A snapshot: a handler may unsubscribe itself or another while this runs.
    return [...this.entries].map(({ handler }) => handler(...args));
  }
}
