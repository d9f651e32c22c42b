import type { WrapCheckProbe } from "./vaultSignin";

export type KekVersionAction = "proceed" | "self-heal" | "lock";

/**
 * What a newer key version from the backend means for the cached key: a password change elsewhere
 * re-wraps the same key (the check still opens), a reset makes a new one (it does not).
 */
export function decideKekVersionAction(
  cached: number | null,
  server: number,
  probe: WrapCheckProbe,
): KekVersionAction {
  if (cached === null || cached === server) return "proceed";
  if (cached < server) return probe === "ok" ? "self-heal" : "lock";
  return "lock";
}
