import type { LocalInbox } from "./localInbox";

/** Stored UIDs (up to `upTo` when given) that the server no longer lists. */
export function missingLocalUids(
  local: LocalInbox,
  serverUids: readonly number[],
  upTo = Infinity,
): number[] {
  const listed = new Set(serverUids);
  return [...local.keys.keys()].filter((uid) => uid <= upTo && !listed.has(uid));
}
