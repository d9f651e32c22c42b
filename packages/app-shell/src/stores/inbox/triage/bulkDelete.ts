import { providerCanPurge } from "@corvanta/core/mail/providers";
import type { Database } from "@corvanta/database/database";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { findEntry } from "../accountRegistryModel";
import type { InboxState } from "../inboxState";

export const LIST_PAGE = 1_000;
export const CHUNK = 200;
export const MIN_DISPLAY_MS = 700;
export const FINISH_HOLD_MS = 250;
export const PROGRESS_POLL_MS = 500;
export const CLEANING_UP_LABEL = "Cleaning up trash…";

export interface BulkDeleteProgress {
  accountId: string;
  mailboxId: string;
  label: string;
  total: number;
  completed: number;
}

type Store = { getState(): InboxState; setState(partial: Partial<InboxState>): void };

/** Every stored id of the folder, newest first, paged by (received time, id). */
async function collectIds(db: Database, accountId: string, mailboxId: string): Promise<string[]> {
  const ids: string[] = [];
  const seen = new Set<string>();
  let cursor: { beforeReceivedAt: number; beforeEmailId: string } | undefined;
  for (;;) {
    const page = await db.emails.listByMailbox(accountId, mailboxId, { limit: LIST_PAGE, ...cursor });
    let added = 0;
    for (const row of page) {
      if (seen.has(row.id)) continue;
      seen.add(row.id);
      ids.push(row.id);
      added++;
    }
    const last = page[page.length - 1];
    if (!last || added === 0 || page.length < LIST_PAGE) return ids;
    cursor = { beforeReceivedAt: last.receivedAt, beforeEmailId: last.id };
  }
}

const cleanedUp = (count: number) => `Cleaned up ${count} message${count === 1 ? "" : "s"}`;

/**
 * Empties a folder (the Trash, Spam). Each chunk of ids is queued for the
 * provider before its rows go locally, with the tombstones that keep a sync
 * from bringing them back; only what was queued is deleted and counted.
 */
export async function permanentlyDeleteAllInMailbox(
  store: Store,
  accountId: string,
  mailboxId: string,
): Promise<{ count: number }> {
  const provider = findEntry(store.getState().accounts, accountId)?.account.provider;
  if (provider !== undefined && !providerCanPurge(provider)) {
    console.warn(
      `[permanentlyDeleteAllInMailbox] ${provider} cannot purge — refusing to drain ${mailboxId} locally (it would refill on the next sync)`,
    );
    return { count: 0 };
  }
  if (!hasDatabase()) return { count: 0 };
  const db = getDatabase();
  const ids = await collectIds(db, accountId, mailboxId);
  if (ids.length === 0) return { count: 0 };

  const before = store.getState();
  const saved = {
    selectedEmailId: before.selectedEmailId,
    selectedEmailIds: before.selectedEmailIds,
    selectionAnchorId: before.selectionAnchorId,
  };
  const removed = new Set(ids);
  store.setState({
    selectedEmailId:
      saved.selectedEmailId !== null && removed.has(saved.selectedEmailId) ? null : saved.selectedEmailId,
    selectedEmailIds: saved.selectedEmailIds.filter((id) => !removed.has(id)),
    selectionAnchorId:
      saved.selectionAnchorId !== null && removed.has(saved.selectionAnchorId)
        ? null
        : saved.selectionAnchorId,
  });

  const rowIds: number[] = [];
  let queued = 0;
  for (let start = 0; start < ids.length; start += CHUNK) {
    const chunk = ids.slice(start, start + CHUNK);
    let rowId: number | null = null;
    try {
      rowId = await db.pendingActions.enqueue({
        accountId,
        op: "permanent_delete",
        payload: { emailIds: chunk },
      });
    } catch (error) {
      console.warn(`[permanentlyDeleteAllInMailbox] queueing a delete of ${mailboxId} failed:`, error);
    }
    if (rowId === null || rowId === undefined) break;
    rowIds.push(rowId);
    queued += chunk.length;
    try {
      await db.emails.addDeleteTombstones(accountId, chunk);
      await db.emails.deleteMany(accountId, chunk);
    } catch (error) {
      console.warn(`[permanentlyDeleteAllInMailbox] deleting local rows of ${mailboxId} failed:`, error);
    }
  }
  if (queued === 0) {
    store.setState(saved);
    return { count: 0 };
  }
  await db.mailboxes
    .recomputeCounts(accountId, [mailboxId])
    .catch((error: unknown) =>
      console.warn("[permanentlyDeleteAllInMailbox] recomputing counts failed:", error),
    );

  trackCompletion(store, db, { accountId, mailboxId, total: queued, rowIds });
  return { count: queued };
}

function trackCompletion(
  store: Store,
  db: Database,
  job: { accountId: string; mailboxId: string; total: number; rowIds: readonly number[] },
): void {
  const { accountId, mailboxId, total, rowIds } = job;
  const startedAt = Date.now();
  store.setState({
    bulkDeleteProgress: { accountId, mailboxId, label: CLEANING_UP_LABEL, total, completed: 0 },
  });
  const ours = () => {
    const progress = store.getState().bulkDeleteProgress;
    return progress !== null && progress.accountId === accountId && progress.mailboxId === mailboxId
      ? progress
      : null;
  };

  let finished = false;
  const watchers: (() => void)[] = [];
  const stop = () => {
    finished = true;
    for (const release of watchers.splice(0)) release();
  };

  const finish = () => {
    stop();
    setTimeout(
      () => {
        const progress = ours();
        if (!progress) return;
        store.setState({ bulkDeleteProgress: { ...progress, completed: total } });
        setTimeout(() => {
          if (!ours()) return;
          store.setState({ bulkDeleteProgress: null });
          store.getState().pushToast({ message: cleanedUp(total), kind: "success" });
        }, FINISH_HOLD_MS);
      },
      Math.max(0, MIN_DISPLAY_MS - (Date.now() - startedAt)),
    );
  };

  const evaluate = async () => {
    if (finished) return;
    // Replaced by another bulk delete or cleared by sign-out: stop watching.
    if (!ours()) {
      stop();
      return;
    }
    let pending: number;
    try {
      const rows = await Promise.all(rowIds.map((id) => db.pendingActions.get(id)));
      pending = rows.filter((row) => row !== null && row.status !== "failed_hard").length;
    } catch {
      return;
    }
    if (finished) return;
    if (pending === 0) {
      finish();
      return;
    }
    const progress = ours();
    if (!progress) return;
    const done = Math.min((rowIds.length - pending) * CHUNK, total - 1);
    if (done > progress.completed) store.setState({ bulkDeleteProgress: { ...progress, completed: done } });
  };

  const poll = setInterval(() => void evaluate(), PROGRESS_POLL_MS);
  watchers.push(
    db.events.subscribe((event) => {
      if (event.kind === "pending_actions" && event.accountId === accountId) void evaluate();
    }),
    () => clearInterval(poll),
  );
  void evaluate();
}
