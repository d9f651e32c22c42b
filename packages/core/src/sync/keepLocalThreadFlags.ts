import type { EmailRow } from "../models/emailRow";
import type { SyncClock } from "./clock";
import { inThreadFlagTurn, isRecentLocalThreadFlagWrite } from "./localFlagWrites";
import { idsOfRows, mapRows, type SyncStore } from "./syncStore";

/**
 * The store as a sync writes to it. Envelopes from the server (a delta, the
 * first page, a folder's pages, a backfill) carry reply-later and pinned as
 * the server had them when it answered, which may be before a change made
 * here reached it: such a change keeps its local values. They are read in the
 * account's turn with the commit, so no change made here falls between the
 * read and the write.
 */
export function keepingLocalThreadFlags(store: SyncStore, clock: SyncClock): SyncStore {
  const commitEnvelopes: SyncStore["commitEnvelopes"] = (
    accountId,
    defaultMailboxId,
    rows,
    rowMailboxIds,
    options,
  ) => {
    const ids = idsOfRows(rows);
    return inThreadFlagTurn(accountId, ids, async () => {
      const now = clock.now();
      const local = new Map<string, EmailRow>();
      for (const id of ids) {
        const row = isRecentLocalThreadFlagWrite(accountId, id, now)
          ? await store.emails.get(accountId, id)
          : null;
        if (row) local.set(id, row);
      }
      const kept =
        local.size === 0
          ? rows
          : mapRows(rows, (row) => {
              const mine = local.get(row.id);
              return mine ? { ...row, replyLater: mine.replyLater, pinned: mine.pinned } : row;
            });
      return store.commitEnvelopes(accountId, defaultMailboxId, kept, rowMailboxIds, options);
    });
  };
  return new Proxy(store, {
    get(target, key) {
      if (key === "commitEnvelopes") return commitEnvelopes;
      const value: unknown = Reflect.get(target, key);
      return typeof value === "function" ? value.bind(target) : value;
    },
  });
}
