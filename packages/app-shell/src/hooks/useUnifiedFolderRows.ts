import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { isUnifiedViewId, parseUnifiedView, unifiedScopeIds, viewRole } from "../lib/unifiedViews";
import { useInboxStore } from "../stores/inboxStore";
import {
  compareFolderRows,
  DEFAULT_PAGE_SIZE,
  DISABLED_FOLDER_ROWS,
  type FolderRow,
  type FolderRowsState,
  RETRY_CLOSED_MS,
  toFolderRow,
  type UseFolderRowsResult,
} from "./folderRows";
import { useAccountIds } from "./useAccountIds";
import { useFolderRows } from "./useFolderRows";
import { useMailboxMap } from "./useMailboxMap";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

interface Source {
  accountId: string;
  mailboxId: string;
}

/** A unified view's rows: each scoped account's folder of the view's role, merged newest first. */
export function useUnifiedFolderRows(
  view: string | null,
  opts: { pageSize?: number } = {},
): UseFolderRowsResult {
  const pageSize = opts.pageSize ?? DEFAULT_PAGE_SIZE;
  const role = viewRole(parseUnifiedView(view));
  const excluded = useInboxStore((s) => s.unifiedExcludedAccountIds);
  const accountIds = useAccountIds();
  const { map } = useMailboxMap(accountIds);
  const scope = useMemo(() => unifiedScopeIds(accountIds, excluded), [accountIds, excluded]);
  const sources = useMemo<Source[]>(() => {
    if (role === null) return [];
    return scope.flatMap((accountId) => {
      const mailbox = map.get(accountId)?.find((m) => m.role === role);
      return mailbox ? [{ accountId, mailboxId: mailbox.id }] : [];
    });
  }, [role, scope, map]);
  const sourcesKey = sources.map((s) => `${s.accountId}|${s.mailboxId}`).join(",");

  const [state, setState] = useState<FolderRowsState>(DISABLED_FOLDER_ROWS);
  const [pages, setPages] = useState(1);
  const [revision, setRevision] = useState(0);
  // Change events can only be heard once the store is open; a list mounted before that subscribes then.
  const storeOpen = hasDatabase();
  const exhaustedRef = useRef(false);
  exhaustedRef.current = state.exhausted;
  const rowCount = useRef(0);
  rowCount.current = state.rows.length;

  useEffect(() => setPages(1), [role]);

  useEffect(() => {
    if (role === null || !storeOpen) return;
    const scoped = new Set(scope);
    return getDatabase().events.subscribe((event) => {
      if (event.kind !== "emails" && event.kind !== "email_mailboxes") return;
      if (event.accountId === undefined || scoped.has(event.accountId)) setRevision((n) => n + 1);
    });
  }, [role, scope, storeOpen]);

  useEffect(() => {
    if (role === null) {
      setState(DISABLED_FOLDER_ROWS);
      return;
    }
    let current = true;
    let retry: ReturnType<typeof setTimeout> | undefined;
    if (!hasDatabase()) {
      setState((s) => ({ ...s, loading: true }));
      retry = setTimeout(() => setRevision((n) => n + 1), RETRY_CLOSED_MS);
      return () => clearTimeout(retry);
    }
    const limit = pageSize * pages;
    const db = getDatabase();
    void (async () => {
      try {
        const parts = await Promise.all(
          sources.map(async ({ accountId, mailboxId }) => ({
            rows: (await db.emails.listFolderRowsPage(accountId, mailboxId, { limit })).map((entry) =>
              toFolderRow(entry, accountId),
            ),
            state: await db.mailboxes.getFolderQueryState(accountId, mailboxId),
          })),
        );
        if (!current) return;
        const merged: FolderRow[] = parts.flatMap((part) => part.rows).sort(compareFolderRows);
        const totals = parts.map((part) => part.state.total);
        setState({
          rows: merged.slice(0, limit),
          total: totals.some((t) => t === null) ? null : totals.reduce<number>((sum, t) => sum + (t ?? 0), 0),
          walkComplete: parts.length > 0 && parts.every((part) => part.state.queryState !== null),
          exhausted: merged.length < limit,
          loading: false,
          error: null,
        });
      } catch (error) {
        if (current) setState((s) => ({ ...s, loading: false, error: messageOf(error) }));
      }
    })();
    // A newer run discards this one's result.
    return () => {
      current = false;
    };
    // sourcesKey stands for the sources' content.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [role, sourcesKey, pageSize, pages, revision]);

  // One page at a time: a further page only once the last one arrived full.
  const loadMore = useCallback(() => {
    setPages((n) => (!exhaustedRef.current && rowCount.current >= pageSize * n ? n + 1 : n));
  }, [pageSize]);
  const refresh = useCallback(() => setRevision((n) => n + 1), []);
  return role === null ? { ...DISABLED_FOLDER_ROWS, loadMore, refresh } : { ...state, loadMore, refresh };
}

/** The folder rows of the focus: a unified view's merge, or one mailbox's rows. */
export function useMessageListFolderRows(
  focusedMailboxId: string | null,
  focusedAccountId: string | null,
  opts: { pageSize?: number } = {},
): UseFolderRowsResult {
  const isView = isUnifiedViewId(focusedMailboxId);
  const unified = useUnifiedFolderRows(isView ? focusedMailboxId : null, opts);
  // Both are always mounted; the inactive one is disabled.
  const single = useFolderRows(isView ? null : focusedAccountId, isView ? null : focusedMailboxId, opts);
  return isView ? unified : single;
}
