import { createLogger } from "../../observability/logger";

import type { ApiRequest, ApiResult } from "./apiTypes";
import { apiBase } from "./backendBuildSettings";
import { checkBreaker, classifyOutcome, recordOutcome, resetAllBreakers } from "./breaker";
import { DEVICE_ID_HEADER, stampClientHeaders } from "./clientIdentity";
import { getDeviceId } from "./deviceId";
import { insecureBaseReason, unsafePathReason } from "./secureBase";
import { getSessionControl, type SignOutReason } from "./sessionControl";

const log = createLogger("corvanta.api");

// The backend's answers to a session that no longer exists on its side.
const SESSION_REJECTIONS: Record<string, SignOutReason> = {
  session_orphaned: "orphaned",
  device_revoked: "device-revoked",
};

const errorText = (error: unknown): string => (error instanceof Error ? error.message : String(error));

const failure = (status: number, body: unknown, error?: string): ApiResult<never> =>
  error === undefined ? { ok: false, status, body } : { ok: false, status, body, error };

function parseBody(text: string): unknown {
  if (text === "") return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

function sessionRejection(status: number, body: unknown): SignOutReason | null {
  if (status !== 401 || typeof body !== "object" || body === null) return null;
  const code = (body as { error?: unknown }).error;
  return typeof code === "string" && Object.hasOwn(SESSION_REJECTIONS, code)
    ? (SESSION_REJECTIONS[code] ?? null)
    : null;
}

function startSignOut(reason: SignOutReason): void {
  resetAllBreakers();
  // Not awaited: the caller gets its answer while the sign-out runs.
  void Promise.resolve()
    .then(() => getSessionControl().signOut({ reason }))
    .catch((error: unknown) => log.warn(`[api] sign-out (${reason}) failed: ${errorText(error)}`));
}

type BuiltHeaders = { headers: Record<string, string> } | { refused: ApiResult<never> };

async function buildHeaders(request: ApiRequest): Promise<BuiltHeaders> {
  const headers: Record<string, string> = { Accept: "application/json" };
  if (request.body !== undefined) headers["Content-Type"] = "application/json";
  if (request.sessionToken) headers.Authorization = `Bearer ${request.sessionToken}`;
  if (request.noStore) {
    headers["Cache-Control"] = "no-cache";
    headers.Pragma = "no-cache";
  }
  stampClientHeaders(headers);
  try {
    const deviceId = await getDeviceId();
    if (!deviceId) throw new Error("[api] the device id is empty");
    headers[DEVICE_ID_HEADER] = deviceId;
  } catch (error) {
    // Not an answer of the endpoint, so the breaker is not told.
    if (!request.allowMissingDeviceId) return { refused: failure(0, null, errorText(error)) };
    log.warn(`[api] proceeding without device-id header: ${errorText(error)}`);
  }
  return { headers };
}

async function send<T>(request: ApiRequest): Promise<ApiResult<T>> {
  const base = request.base ?? apiBase();
  const key = `${request.method}:${request.path}`;

  const unsafe = insecureBaseReason(base) ?? unsafePathReason(request.path);
  if (unsafe) return failure(0, null, unsafe);

  if (!request.bypassBreaker) {
    const gate = checkBreaker(key);
    if (!gate.allowed) {
      const seconds = Math.ceil(gate.cooldownRemainingMs / 1000);
      return failure(0, null, `[circuit-breaker] ${key} is open; ${seconds}s until next probe`);
    }
  }

  const built = await buildHeaders(request);
  if ("refused" in built) return built.refused;
  const payload = request.body === undefined ? undefined : JSON.stringify(request.body);

  let response: Response;
  let text: string;
  try {
    response = await fetch(base + request.path, {
      method: request.method,
      headers: built.headers,
      body: payload,
      credentials: "include",
      // A redirect could carry the bearer token and device id to another origin.
      redirect: "error",
    });
    text = response.status === 204 ? "" : await response.text();
  } catch (error) {
    recordOutcome(key, "network-error");
    return failure(0, null, errorText(error));
  }

  if (response.status === 204) {
    recordOutcome(key, "success");
    return { ok: true, status: 204, data: undefined as T };
  }
  const body = parseBody(text);
  if (response.status >= 200 && response.status <= 299) {
    recordOutcome(key, "success");
    return { ok: true, status: response.status, data: body as T };
  }
  recordOutcome(key, classifyOutcome(response.status));
  const rejection = sessionRejection(response.status, body);
  if (rejection) startSignOut(rejection);
  return failure(response.status, body);
}

/** Calls the backend and answers a result value; never throws. */
export async function api<T>(request: ApiRequest): Promise<ApiResult<T>> {
  try {
    return await send<T>(request);
  } catch (error) {
    // A body that cannot be written as JSON, say: refused before anything was sent.
    return failure(0, null, errorText(error));
  }
}
