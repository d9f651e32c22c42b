import { createLogger } from "../../observability/logger";
import { BackendAccessTokenError } from "../../utils/authErrors";
import { fetchWithTimeout } from "../../utils/fetchWithTimeout";

import { apiBase } from "./backendBuildSettings";
import { insecureBaseReason, unsafePathReason } from "./secureBase";
import { getSessionControl } from "./sessionControl";
import { loadSessionToken } from "./sessionToken";

/** Raw responses for the access-token endpoints, whose caller drives its own retries. */
export interface BackendApiDeps {
  get(path: string): Promise<Response>;
}

const log = createLogger("corvanta.api");
const MISS_WARNING_INTERVAL_MS = 1_000;
const HYDRATE_DELAY_MS = 4_000;
const ACCESS_TOKEN_PATH = /^\/api\/accounts\/([^/?#]+)\/access-token(?:[?#]|$)/;

let lastMissWarningAt = Number.NEGATIVE_INFINITY;
let hydrateScheduled = false;

function accountIdOf(path: string): string {
  const id = ACCESS_TOKEN_PATH.exec(path)?.[1];
  if (id === undefined) return "unknown";
  try {
    return decodeURIComponent(id);
  } catch {
    return id;
  }
}

/**
 * A signed-in state without a token means the two fell out of step (a token
 * lost to a failed write, say): re-check the session once, a little later.
 */
function selfHealMissingToken(path: string): void {
  const control = getSessionControl();
  const status = control.authStatus();
  const now = Date.now();
  if (now - lastMissWarningAt >= MISS_WARNING_INTERVAL_MS) {
    lastMissWarningAt = now;
    log.warn(`[auth-selfheal] no-token miss; authStatus=${status} (path=${path})`);
  }
  if (status !== "signed-in" || hydrateScheduled) return;
  hydrateScheduled = true;
  log.warn("[auth-selfheal] scheduling forced hydrate in 4s");
  setTimeout(() => {
    hydrateScheduled = false;
    const current = getSessionControl();
    const state = current.authStatus();
    if (state !== "signed-in") {
      log.warn(`[auth-selfheal] timer fired; status=${state} — SKIP (not signed-in)`);
      return;
    }
    log.warn(`[auth-selfheal] timer fired; status=${state} — calling hydrate({force:true})`);
    void Promise.resolve()
      .then(() => current.hydrate({ force: true }))
      .catch((error: unknown) => log.warn(`[auth-selfheal] hydrate failed: ${String(error)}`));
  }, HYDRATE_DELAY_MS);
}

async function getWithSession(path: string): Promise<Response> {
  const token = await loadSessionToken();
  if (!token) {
    selfHealMissingToken(path);
    throw new BackendAccessTokenError(
      "signed_out: no Corvanta session token",
      "signed_out",
      accountIdOf(path),
    );
  }
  const base = apiBase();
  const unsafe = insecureBaseReason(base) ?? unsafePathReason(path);
  if (unsafe) throw new Error(unsafe);
  // No client stamp and no breaker: the caller's retry policy owns this endpoint family.
  return fetchWithTimeout(base + path, {
    method: "GET",
    headers: { Accept: "application/json", Authorization: `Bearer ${token}` },
    redirect: "error",
  });
}

export function getBackendApiDeps(): BackendApiDeps {
  return { get: getWithSession };
}
