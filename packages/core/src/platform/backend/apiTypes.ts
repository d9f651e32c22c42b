export type ApiMethod = "GET" | "POST" | "PATCH" | "DELETE";

/** Every backend call answers one of these; nothing is thrown. */
export type ApiResult<T> =
  | { ok: true; status: number; data: T }
  /** status 0: no HTTP answer (transport failure, breaker refusal, missing device id). */
  | { ok: false; status: number; body: unknown; error?: string };

export interface ApiRequest {
  method: ApiMethod;
  /** Begins with "/api/"; may carry a query. */
  path: string;
  body?: unknown;
  sessionToken?: string | null;
  /** Defaults to the build's backend. */
  base?: string;
  /** Requests that may run before the device id exists (sign-in, public configuration, reports). */
  allowMissingDeviceId?: boolean;
  /** User-initiated requests, which an open breaker must not swallow. */
  bypassBreaker?: boolean;
  /** Demands a live answer, never a cached one. */
  noStore?: boolean;
}
