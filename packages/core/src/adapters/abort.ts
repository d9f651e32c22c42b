/** What adapters throw when a call is cancelled through its signal. */
export class AbortError extends Error {
  constructor(message = "aborted") {
    super(message);
    this.name = "AbortError";
  }
}

/**
 * Cancellation arrives in many shapes: ours, the platform's DOMException, a
 * library's look-alike, or only the word.
 */
export function isAbortError(err: unknown): boolean {
  if (err instanceof AbortError) return true;
  if (typeof err !== "object" || err === null) return false;
  const { name, message } = err as { name?: unknown; message?: unknown };
  if (name === "AbortError") return true;
  return typeof message === "string" && message.toLowerCase() === "aborted";
}

/** Fails with `AbortError` when the signal has already fired. */
export function throwIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new AbortError();
}
