/**
 * One query at a time, never cancelled: a request while one runs only marks
 * the loop dirty, and when it completes the loop runs once more with the
 * newest arguments. Cancelling on every change event would starve a busy
 * account's list: under a steady stream of events no query would finish.
 */
export interface RefetchLoop {
  request(): void;
  dispose(): void;
}

export function createRefetchLoop(run: () => Promise<void>): RefetchLoop {
  let running = false;
  let dirty = false;
  let disposed = false;
  const loop = async () => {
    running = true;
    try {
      do {
        dirty = false;
        await run().catch(() => undefined);
      } while (dirty && !disposed);
    } finally {
      running = false;
    }
  };
  return {
    request() {
      if (disposed) return;
      if (running) {
        dirty = true;
        return;
      }
      void loop();
    },
    dispose() {
      disposed = true;
    },
  };
}
