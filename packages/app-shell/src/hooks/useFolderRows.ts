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
 * holds and appended; a change event or another folder reads every loaded row afresh.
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
    const read = async (account: string, mailbox: string, limit: number): Promise<LoadedRows> => {
      const db = getDatabase();
      const tail = loaded?.rows.at(-1);
      const appending =
        !stale &&
        loaded !== null &&
        tail !== undefined &&
        !loaded.exhausted &&
        loaded.accountId === account &&
        loaded.mailboxId === mailbox &&
        limit > loaded.rows.length;
      if (appending && loaded && tail) {
        const wanted = limit - loaded.rows.length;
        const entries = await db.emails.listFolderRowsPage(account, mailbox, {
          limit: wanted,
          beforeReceivedAt: tail.receivedAt,
          beforeEmailId: tail.emailId,
        });
        return {
          accountId: account,
          mailboxId: mailbox,
          rows: [...loaded.rows, ...entries.map((entry) => toFolderRow(entry))],
          exhausted: entries.length < wanted,
        };
      }
      // A change arriving during this read marks it stale again and brings another full read.
      stale = false;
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
      /** The stored rows changed: the next read takes every loaded row afresh. */
      invalidate: () => {
        stale = true;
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
      if ((event.kind === "emails" || event.kind === "email_mailboxes") && event.accountId === accountId) {
        loop.invalidate();
      }
    });
  }, [enabled, storeOpen, accountId, loop]);

  // One page at a time: a further page only once the last one arrived full.
  const loadMore = useCallback(() => {
    setPages((n) => (!exhaustedRef.current && rowCount.current >= pageSize * n ? n + 1 : n));
  }, [pageSize]);
  const refresh = useCallback(() => loop.invalidate(), [loop]);

  return enabled ? { ...state, loadMore, refresh } : { ...DISABLED_FOLDER_ROWS, loadMore, refresh };
}
