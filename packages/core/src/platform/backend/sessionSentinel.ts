import { createLogger } from "../../observability/logger";

export const SENTINEL_COOLDOWN_MS = 60_000;

type Revalidate = () => Promise<void> | void;

const log = createLogger("corvanta.session");

let revalidator: Revalidate | null = null;
let running = false;
let lastStartedAt: number | null = null;

/** Installs what re-checks the session when a backend client reports a definitive 401. */
export function initBackendSessionSentinel(revalidate: Revalidate): void {
  revalidator = revalidate;
  running = false;
  lastStartedAt = null;
}

/**
 * Advisory: a backend client was told 401 (source "vault:<method> <path>", "access-token" …). At most one
 * re-check a minute, never two at once; only the session endpoint's own rejection signs the device out.
 */
export function notifyBackendSessionUnauthorized(source: string): void {
  const revalidate = revalidator;
  if (!revalidate || running) return;
  const now = Date.now();
  if (lastStartedAt !== null && now - lastStartedAt < SENTINEL_COOLDOWN_MS) return;
  lastStartedAt = now;
  running = true;
  log.warn(
    `[session-sentinel] backend rejected the session (${source}) — re-validating via /api/auth/session`,
  );
  void Promise.resolve()
    .then(revalidate)
    .catch((error: unknown) =>
      log.warn(
        `[session-sentinel] re-validation failed: ${error instanceof Error ? error.message : String(error)}`,
      ),
    )
    .finally(() => {
      running = false;
    });
}
