export const DEFAULT_BOOTSTRAP_FETCH_TIMEOUT_MS = 20_000;

export class FetchTimeoutError extends Error {
  constructor(ms: number, url: string) {
    super(`fetch timed out after ${ms}ms: ${url}`);
    this.name = "FetchTimeoutError";
  }
}

export interface FetchWithTimeoutOptions extends RequestInit {
  timeoutMs?: number;
  fetchFn?: typeof fetch;
}

function urlOf(input: RequestInfo | URL): string {
  if (typeof input === "string") return input;
  return input instanceof URL ? input.href : input.url;
}

/**
 * A fetch with one deadline covering lookup, connection, TLS and the response
 * headers. A caller's own abort stays an ordinary abort.
 */
export async function fetchWithTimeout(
  input: RequestInfo | URL,
  { timeoutMs = DEFAULT_BOOTSTRAP_FETCH_TIMEOUT_MS, fetchFn, signal, ...init }: FetchWithTimeoutOptions = {},
): Promise<Response> {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeoutMs);
  const forwardAbort = () => controller.abort(signal?.reason);
  if (signal?.aborted) forwardAbort();
  else signal?.addEventListener("abort", forwardAbort, { once: true });
  try {
    return await (fetchFn ?? fetch)(input, { ...init, signal: controller.signal });
  } catch (error) {
    if (timedOut) throw new FetchTimeoutError(timeoutMs, urlOf(input));
    throw error;
  } finally {
    clearTimeout(timer);
    signal?.removeEventListener("abort", forwardAbort);
  }
}
