/**
 * Single flight per key: callers with a key that is already running share its
 * promise; the key is free again once it settles.
 */
export class KeyedLineToken<K> {
  private readonly running = new Map<K, Promise<unknown>>();

  run<T>(key: K, fn: () => Promise<T>): Promise<T> {
    const current = this.running.get(key);
    if (current) return current as Promise<T>;
    // Started inside a promise so a synchronous throw reaches every waiter as a rejection.
    const started = new Promise<T>((resolve) => resolve(fn()));
    const tracked = started.finally(() => {
      if (this.running.get(key) === tracked) this.running.delete(key);
    });
    this.running.set(key, tracked);
    return tracked;
  }

  get inflightCount(): number {
    return this.running.size;
  }
}
