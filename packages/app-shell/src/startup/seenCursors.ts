import { useInboxStore } from "../stores/inboxStore";
import { hasMailCapability } from "./accountRouting";
import type { BootstrappedAccount, SeenInboxCursors } from "./bootstrapTypes";

/**
 * A cursor for each newly seen mail account at `now`, so mail that came while
 * the application was closed is not announced for it; existing cursors stay.
 */
export function buildBootstrapSeenCursors(input: {
  existing: SeenInboxCursors;
  entries: readonly BootstrappedAccount[];
  now: number;
}): Record<string, number> {
  const cursors: Record<string, number> = { ...input.existing };
  for (const entry of input.entries) {
    if (entry.kind !== "ready" || !entry.adapter || !hasMailCapability(entry.account)) continue;
    if (cursors[entry.account.id] === undefined) cursors[entry.account.id] = input.now;
  }
  return cursors;
}

function sameCursors(a: SeenInboxCursors, b: SeenInboxCursors): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => a[key] === b[key]);
}

export function seedBootstrapSeenCursors(entries: readonly BootstrappedAccount[], now = Date.now()): void {
  const store = useInboxStore.getState();
  const existing = store.mailSeenInboxReceivedAtByAccount;
  const next = buildBootstrapSeenCursors({ existing, entries, now });
  if (!sameCursors(existing, next)) store.setMailSeenInboxReceivedAtByAccount(next);
}

/** Each account's later cursor of the two: a cursor never moves backwards. */
export function mergeSeenInboxCursors(
  local: SeenInboxCursors,
  remote: SeenInboxCursors,
): Record<string, number> {
  const merged: Record<string, number> = { ...local };
  for (const [accountId, time] of Object.entries(remote)) {
    const mine = merged[accountId];
    if (mine === undefined || mine < time) merged[accountId] = time;
  }
  return merged;
}
