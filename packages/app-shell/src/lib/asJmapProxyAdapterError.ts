import { isAbortError } from "@corvanta/core/adapters/abort";
import { AdapterError } from "@corvanta/core/adapters/adapterError";
import { categorizeError } from "@corvanta/core/adapters/categorizeError";
import { FetchTimeoutError } from "@corvanta/core/utils/fetchWithTimeout";

/** A failure of a JMAP session fetch (direct or through the backend's proxy) as an adapter error. */
export function asJmapProxyAdapterError(error: unknown, label: string): AdapterError {
  if (error instanceof AdapterError) return error;
  if (error instanceof FetchTimeoutError) {
    return new AdapterError("transient", `${label}: ${error.message}`, { cause: error, provider: "jmap" });
  }
  if (isAbortError(error)) {
    return new AdapterError("aborted", `${label}: aborted by caller`, { cause: error, provider: "jmap" });
  }
  return categorizeError(error, { provider: "jmap" });
}
