import { useEffect, useState } from "react";

import { backfillCutoffAtFromDays, resolveOfflineRetentionDays } from "@corvanta/core/utils/offlineRetention";
import type { OfflineRetentionPreset } from "@corvanta/core/utils/offlineRetention";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { useInboxStore } from "../stores/inboxStore";
import { getBackfillScheduler, hasBackfillScheduler } from "../sync/backfillScheduler";

export interface OfflineCacheProgress {
  /** Messages received at or after it are in scope. */
  retentionMinReceivedAt: number;
  totalInScope: number;
  bodiesHydratedInScope: number;
  /** 0 … 1. */
  ratio: number;
  summaryLine: string;
  anyBackfillRunning: boolean;
  anyAccountOffline: boolean;
}

const SCOPE_LABELS: Partial<Record<OfflineRetentionPreset, string>> = {
  "3m": "last 3 months",
  "6m": "last 6 months",
  "1y": "last year",
  all: "all cached mail",
};

export function offlineCacheSummary(
  progress: Omit<OfflineCacheProgress, "summaryLine" | "ratio">,
  preset: OfflineRetentionPreset,
  locale?: string,
): string {
  const format = new Intl.NumberFormat(locale);
  const parts = [
    `${format.format(progress.bodiesHydratedInScope)} / ${format.format(progress.totalInScope)} message bodies cached locally`,
    `(scope: ${SCOPE_LABELS[preset] ?? "custom"})`,
  ];
  if (progress.anyBackfillRunning) parts.push("Background download active.");
  if (progress.anyAccountOffline) parts.push("Some accounts are offline.");
  if (
    !progress.anyBackfillRunning &&
    !progress.anyAccountOffline &&
    progress.bodiesHydratedInScope < progress.totalInScope
  )
    parts.push("More bodies will hydrate when you open messages or when the app is idle.");
  return parts.join(" ");
}

function anyRunning(accountIds: readonly string[]): boolean {
  if (!hasBackfillScheduler()) return false;
  const scheduler = getBackfillScheduler();
  return accountIds.some((id) => scheduler.isRunning(id));
}

const EMPTY: OfflineCacheProgress = {
  retentionMinReceivedAt: 0,
  totalInScope: 0,
  bodiesHydratedInScope: 0,
  ratio: 0,
  summaryLine: "",
  anyBackfillRunning: false,
  anyAccountOffline: false,
};

/** How much of the kept window's mail has its body on this device, for the offline settings. */
export function useOfflineCacheProgress(): OfflineCacheProgress {
  const offlineModeEnabled = useInboxStore((state) => state.offlineModeEnabled);
  const preset = useInboxStore((state) => state.offlineRetentionPreset);
  const accountCount = useInboxStore((state) => state.accounts.length);
  const syncStates = useInboxStore((state) =>
    [...state.syncStatusByAccount.values()].map((status) => status.state).join(","),
  );
  const [progress, setProgress] = useState<OfflineCacheProgress>(EMPTY);

  useEffect(() => {
    let live = true;
    const recompute = () => {
      void (async () => {
        const days = resolveOfflineRetentionDays({ offlineModeEnabled, globalPreset: preset });
        const since = days === null ? 0 : backfillCutoffAtFromDays(days);
        const db = getDatabase();
        const [total, hydrated] = await Promise.all([
          db.emails.countAllSince(since),
          db.emails.countBodyHydratedAllSince(since),
        ]);
        const state = useInboxStore.getState();
        const parts = {
          retentionMinReceivedAt: since,
          totalInScope: total,
          bodiesHydratedInScope: hydrated,
          anyBackfillRunning: anyRunning(state.accounts.map((entry) => entry.account.id)),
          anyAccountOffline: [...state.syncStatusByAccount.values()].some(
            (status) => status.state === "offline",
          ),
        };
        if (!live) return;
        setProgress({
          ...parts,
          ratio: total === 0 ? 0 : hydrated / total,
          summaryLine: offlineCacheSummary(parts, preset),
        });
      })().catch(() => undefined);
    };
    recompute();
    const offEvents = getDatabase().events.subscribe((event) => {
      if (event.kind === "emails" || event.kind === "email_bodies") recompute();
    });
    const offScheduler = hasBackfillScheduler()
      ? getBackfillScheduler().subscribe(recompute)
      : () => undefined;
    return () => {
      live = false;
      offEvents();
      offScheduler();
    };
  }, [offlineModeEnabled, preset, accountCount, syncStates]);

  return progress;
}
