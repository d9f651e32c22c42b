/**
 * Thread flag changes run one after another, in the order they were asked for.
 * A toggle decides between set and clear from the stored flag, so it has to
 * read after the previous change has written: presses coming faster than the
 * writes would otherwise all read the same state and all set (or all clear),
 * and every other press would change nothing. With none running, a change
 * starts at once.
 */
let last: Promise<unknown> = Promise.resolve();
let running = 0;

export function inThreadFlagOrder<T>(change: () => Promise<T>): Promise<T> {
  const run = running === 0 ? new Promise<T>((resolve) => resolve(change())) : last.then(change);
  running += 1;
  // A failed change is reported to its own caller and does not hold up the next.
  last = run.then(
    () => (running -= 1),
    () => (running -= 1),
  );
  return run;
}
