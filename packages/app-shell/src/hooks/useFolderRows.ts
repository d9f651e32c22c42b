import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import {
  DEFAULT_PAGE_SIZE,
  DISABLED_FOLDER_ROWS,
  type FolderRow,
  type FolderRowsState,
  RETRY_CLOSED_MS,
  toFolderRow,
  type UseFolderRowsResult,
} from "./folderRows";
import { patchFolderRows } from "./folderRowsPatch";
import { createRefetchLoop } from "./refetchLoop";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

interface LoadedRows {
  accountId: string;
  mailboxId: string;
  rows: readonly FolderRow[];
  exhausted: boolean;
}

/**
 * A folder's rows from its id index joined with the stored envelopes, paged,
 * refreshed by change events. A further page is read after the last row it
 * holds and appended. A change that names its messages reads only those
 * rows; any other change, or another folder, reads every loaded row afresh.
 * Either way the rows are those one read of the whole limit would give.
 */
export function useFolderRows(
  accountId: string | null,
  mailboxId: string | null,
  opts: { pageSize?: number } = {},
): UseFolderRowsResult {
  const pageSize = opts.pageSize ?? DEFAULT_PAGE_SIZE;
  const enabled = accountId !== null && mailboxId !== null;
  const [state, setState] = useState<FolderRowsState>(DISABLED_FOLDER_ROWS);
  const [pages, setPages] = useState(1);
  // Change events can only be heard once the store is open; a list mounted before that subscribes then.
  const [storeOpen, setStoreOpen] = useState(hasDatabase);
  const args = useRef({ accountId, mailboxId, limit: pageSize * pages });
  args.current = { accountId, mailboxId, limit: pageSize * pages };
  const exhaustedRef = useRef(false);
  exhaustedRef.current = state.exhausted;
  const rowCount = useRef(0);
  rowCount.current = state.rows.length;

  const loop = useMemo(() => {
    let retry: ReturnType<typeof setTimeout> | undefined;
    let alive = true;
    let loaded: LoadedRows | null = null;
    let stale = true;
    // Messages named by change events since the last read.
    let changed = new Set<string>();
    const readAfter = async (
      account: string,
      mailbox: string,
      rows: readonly FolderRow[],
      wanted: number,
    ): Promise<{ rows: readonly FolderRow[]; exhausted: boolean }> => {
      const tail = rows.at(-1);
      const entries = await getDatabase().emails.listFolderRowsPage(account, mailbox, {
        limit: wanted,
        ...(tail ? { beforeReceivedAt: tail.receivedAt, beforeEmailId: tail.emailId } : {}),
      });
      return {
        rows: [...rows, ...entries.map((entry) => toFolderRow(entry))],
        exhausted: entries.length < wanted,
      };
    };
    const read = async (account: string, mailbox: string, limit: number): Promise<LoadedRows> => {
      const db = getDatabase();
      const current = loaded !== null && loaded.accountId === account && loaded.mailboxId === mailbox;
      // Reading more named rows than a whole read would cost more than the whole read.
      if (changed.size > limit) stale = true;
      if (!stale && current && loaded) {
        let { rows, exhausted } = loaded;
        if (changed.size > 0) {
          const ids = changed;
          changed = new Set();
          const fresh = await db.emails.listFolderRowsForIds(account, mailbox, [...ids]);
          rows = patchFolderRows(
            rows,
            exhausted,
            ids,
            fresh.map((entry) => toFolderRow(entry)),
          );
          if (rows.length >= limit) {
            exhausted = exhausted && rows.length < limit;
            rows = rows.slice(0, limit);
          }
        }
        if (!exhausted && limit > rows.length)
          ({ rows, exhausted } = await readAfter(account, mailbox, rows, limit - rows.length));
        return { accountId: account, mailboxId: mailbox, rows, exhausted };
      }
      // A change arriving during this read marks it stale again and brings another full read.
      stale = false;
      changed = new Set();
      const entries = await db.emails.listFolderRowsPage(account, mailbox, { limit });
      return {
        accountId: account,
        mailboxId: mailbox,
        rows: entries.map((entry) => toFolderRow(entry)),
        exhausted: entries.length < limit,
      };
    };
    const inner = createRefetchLoop(async () => {
      const { accountId: account, mailboxId: mailbox, limit } = args.current;
      if (!alive || account === null || mailbox === null) return;
      if (!hasDatabase()) {
        setState((s) => ({ ...s, loading: true }));
        clearTimeout(retry);
        retry = setTimeout(() => inner.request(), RETRY_CLOSED_MS);
        return;
      }
      setStoreOpen(true);
      try {
        const next = await read(account, mailbox, limit);
        const queryState = await getDatabase().mailboxes.getFolderQueryState(account, mailbox);
        if (!alive) return;
        loaded = next;
        setState({
          rows: next.rows,
          total: queryState.total,
          walkComplete: queryState.queryState !== null,
          exhausted: next.exhausted,
          loading: false,
          error: null,
        });
      } catch (error) {
        stale = true;
        if (alive) setState((s) => ({ ...s, loading: false, error: messageOf(error) }));
      }
    });
    return {
      request: () => inner.request(),
      /** The stored rows changed: the next read takes those of `ids` afresh, or every loaded row without. */
      invalidate: (ids?: readonly string[]) => {
        if (ids === undefined || ids.length === 0) stale = true;
        else for (const id of ids) changed.add(id);
        inner.request();
      },
      dispose: () => {
        alive = false;
        clearTimeout(retry);
        inner.dispose();
      },
    };
  }, []);
  useEffect(() => () => loop.dispose(), [loop]);

  useEffect(() => {
    setPages(1);
    if (!enabled) setState(DISABLED_FOLDER_ROWS);
    else setState((s) => ({ ...s, loading: true }));
  }, [enabled, accountId, mailboxId]);

  useEffect(() => {
    if (enabled) loop.request();
  }, [enabled, accountId, mailboxId, pageSize, pages, loop]);

  useEffect(() => {
    if (!enabled || !storeOpen) return;
    return getDatabase().events.subscribe((event) => {
      if (event.kind !== "emails" && event.kind !== "email_mailboxes") return;
      // An event without an account is a write across accounts: it may touch this folder too.
      if (event.accountId !== undefined && event.accountId !== accountId) return;
      // Only an event that names its messages and no folder is known to change no other row.
      loop.invalidate(event.accountId !== undefined && event.mailboxId === undefined ? event.ids : undefined);
    });
  }, [enabled, storeOpen, accountId, loop]);

  // One page at a time: a further page only once the last one arrived full.
  const loadMore = useCallback(() => {
    setPages((n) => (!exhaustedRef.current && rowCount.current >= pageSize * n ? n + 1 : n));
  }, [pageSize]);
  const refresh = useCallback(() => loop.invalidate(), [loop]);

  return enabled ? { ...state, loadMore, refresh } : { ...DISABLED_FOLDER_ROWS, loadMore, refresh };
}
