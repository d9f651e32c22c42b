import { canonicalProvider, type StoredAccount } from "@corvanta/core/models/storedAccount";

export const POLL_INTERVAL_MS = 60_000;
export const SEED_DELAY_MS = 5_000;
export const GMAIL_BACKSTOP_EVERY_N_TICKS = 3;
export const TICK_HARD_TIMEOUT_MS = 5 * 60_000;
export const FOREGROUND_RESYNC_WORKERS = 3;

/** An account as the poller reads it from the inbox store. */
export interface PollEntry {
  account: Pick<StoredAccount, "id" | "provider" | "gmailWatch">;
  adapter: object | null;
  locked?: boolean;
  syncSkipUntil: number | null;
}

export const isBackstopDue = (tickCount: number, everyNTicks = GMAIL_BACKSTOP_EVERY_N_TICKS): boolean =>
  tickCount > 0 && tickCount % everyNTicks === 0;

const hasPushOperation = (adapter: object) =>
  typeof (adapter as { subscribeToPush?: unknown }).subscribeToPush === "function";

export const accountHasGmailMail = (entry: PollEntry): boolean =>
  canonicalProvider(entry.account.provider) === "google";

/** A watch is armed once it stored a history id. */
function hasArmedGmailWatch(entry: PollEntry): boolean {
  const watch = entry.account.gmailWatch;
  if (typeof watch !== "object" || watch === null) return false;
  const historyId = (watch as { historyId?: unknown }).historyId;
  return (typeof historyId === "string" && historyId !== "") || typeof historyId === "number";
}

const usable = (entry: PollEntry, now: number) =>
  entry.adapter !== null &&
  entry.locked !== true &&
  !(entry.syncSkipUntil !== null && entry.syncSkipUntil > now);

/** Polled every tick: no push channel covers it. */
export function isPollEligible(entry: PollEntry, pushDisabled: boolean, now: number): boolean {
  if (!usable(entry, now) || entry.adapter === null) return false;
  if (accountHasGmailMail(entry) && hasArmedGmailWatch(entry) && !pushDisabled) return false;
  return !hasPushOperation(entry.adapter) || pushDisabled;
}

export function isGmailPushBackstopEligible(
  entry: PollEntry,
  pushDisabled: boolean,
  now = Date.now(),
): boolean {
  return usable(entry, now) && accountHasGmailMail(entry) && hasArmedGmailWatch(entry) && !pushDisabled;
}

export function isTutaPushBackstopEligible(
  entry: PollEntry,
  pushDisabled: boolean,
  now = Date.now(),
): boolean {
  return (
    usable(entry, now) &&
    entry.adapter !== null &&
    entry.account.provider === "tuta" &&
    hasPushOperation(entry.adapter) &&
    !pushDisabled
  );
}
