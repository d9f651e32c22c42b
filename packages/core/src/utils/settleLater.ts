/**
 * A promise the caller awaits later, after other awaits: its failure counts
 * as handled until then, so only that later await sees it (and the runtime
 * reports no unhandled rejection in between).
 */
export function settleLater<T>(promise: Promise<T>): Promise<T> {
  promise.catch(() => undefined);
  return promise;
}
