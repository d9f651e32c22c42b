import {
  backfillCutoffAtFromDays,
  resolveOfflineRetentionDays,
  type OfflineRetentionPreset,
} from "@corvanta/core/utils/offlineRetention";

/** An account as the retention rule sees it. */
export interface RetentionAccount {
  id: string;
  locked: boolean;
  needsReconnect: boolean;
  /** The account record's older per-account window. */
  backfillWindowDays?: number;
}

export interface WindowFillJob {
  kind: "window_fill";
  accountId: string;
  mailboxId: string;
  pageToken: null;
  cutoffAt: number;
}

/** What re-filling a widened window needs from the sync side; absent until it is registered. */
export interface WindowFillPort {
  accounts(): readonly RetentionAccount[];
  inboxMailboxId(accountId: string): Promise<string | null>;
  enqueue(job: WindowFillJob): Promise<void> | void;
}

let port: WindowFillPort | null = null;

export function registerWindowFillPort(next: WindowFillPort | null): void {
  port = next;
}

export interface RetentionSettings {
  offlineModeEnabled: boolean;
  offlineRetentionPreset: OfflineRetentionPreset;
  offlineRetentionByAccountId: Readonly<Record<string, OfflineRetentionPreset>>;
  backgroundDownload: boolean;
}

export function offlineRetentionOf(state: RetentionSettings): RetentionSettings {
  const { offlineModeEnabled, offlineRetentionPreset, offlineRetentionByAccountId, backgroundDownload } =
    state;
  return { offlineModeEnabled, offlineRetentionPreset, offlineRetentionByAccountId, backgroundDownload };
}

function daysFor(settings: RetentionSettings, account: RetentionAccount): number | null {
  return resolveOfflineRetentionDays({
    offlineModeEnabled: settings.offlineModeEnabled,
    globalPreset: settings.offlineRetentionPreset,
    accountOverride: settings.offlineRetentionByAccountId[account.id],
    accountBackfillWindowDays: account.backfillWindowDays,
  });
}

/**
 * The days kept in the background: none while background download is off, so
 * turning it on widens every window to what the settings keep.
 */
function keptDays(settings: RetentionSettings, account: RetentionAccount): number | null {
  return settings.backgroundDownload ? daysFor(settings, account) : 0;
}

function widened(before: number | null, after: number | null): boolean {
  if (after === null) return before !== null;
  return before !== null && after > before;
}

/**
 * Enqueues a window fill of the inbox of every account whose kept window
 * grew; only with background download on and a sync side registered.
 */
export function refillWidenedWindows(
  before: RetentionSettings,
  after: RetentionSettings,
  onlyAccountId?: string,
): void {
  const sync = port;
  if (!sync || !after.backgroundDownload) return;
  for (const account of sync.accounts()) {
    if (account.locked || account.needsReconnect) continue;
    if (onlyAccountId !== undefined && account.id !== onlyAccountId) continue;
    const newDays = daysFor(after, account);
    if (!widened(keptDays(before, account), newDays)) continue;
    void (async () => {
      const mailboxId = await sync.inboxMailboxId(account.id);
      if (!mailboxId) return;
      await sync.enqueue({
        kind: "window_fill",
        accountId: account.id,
        mailboxId,
        pageToken: null,
        cutoffAt: backfillCutoffAtFromDays(newDays),
      });
    })().catch((error: unknown) => console.warn("[offline] window fill enqueue failed:", error));
  }
}
