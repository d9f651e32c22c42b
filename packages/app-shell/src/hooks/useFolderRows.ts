import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import {
  DEFAULT_PAGE_SIZE,
  DISABLED_FOLDER_ROWS,
  type FolderRowsState,
  RETRY_CLOSED_MS,
  toFolderRow,
  type UseFolderRowsResult,
} from "./folderRows";
import { createRefetchLoop } from "./refetchLoop";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** A folder's rows from its id index joined with the stored envelopes, paged, refreshed by change events. */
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

  const loop = useMemo(() => {
    let retry: ReturnType<typeof setTimeout> | undefined;
    let alive = true;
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
        const db = getDatabase();
        const entries = await db.emails.listFolderRowsPage(account, mailbox, { limit });
        const queryState = await db.mailboxes.getFolderQueryState(account, mailbox);
        if (!alive) return;
        setState({
          rows: entries.map((entry) => toFolderRow(entry)),
          total: queryState.total,
          walkComplete: queryState.queryState !== null,
          exhausted: entries.length < limit,
          loading: false,
          error: null,
        });
      } catch (error) {
        if (alive) setState((s) => ({ ...s, loading: false, error: messageOf(error) }));
      }
    });
    return {
      request: () => inner.request(),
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
        loop.request();
      }
    });
  }, [enabled, storeOpen, accountId, loop]);

  const loadMore = useCallback(() => {
    if (!exhaustedRef.current) setPages((n) => n + 1);
  }, []);
  const refresh = useCallback(() => loop.request(), [loop]);

  return enabled ? { ...state, loadMore, refresh } : { ...DISABLED_FOLDER_ROWS, loadMore, refresh };
}
