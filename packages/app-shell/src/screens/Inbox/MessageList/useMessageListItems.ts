import { useEffect, useMemo, useState } from "react";

import { resolveWeekStart } from "@corvanta/core/utils/timePrefs";

import { useCrossFolderThreadMembers } from "../../../hooks/useCrossFolderThreadMembers";
import { useFolderEmails, type UseFolderEmailsResult } from "../../../hooks/useFolderEmails";
import { createAccountThreadGroupers } from "../../../lib/threadGrouper";
import { effectiveThreadingEnabled } from "../../../lib/threadGrouping";
import { isUnifiedViewId } from "../../../lib/unifiedViews";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import { expansionKey } from "../../../stores/inbox/selectionModel";
import { useInboxStore } from "../../../stores/inboxStore";
import { applyQuickFilters } from "../QuickFilterBar/applyQuickFilters";
import { anyFilterOn, useQuickFilterStore } from "../QuickFilterBar/quickFilterStore";
import { buildMessageListItems, type MessageListItems } from "./listItems";
import type { MessageListSortDirection } from "./listStates";

const NO_IDS: ReadonlySet<string> = new Set();

export interface MessageListModel extends MessageListItems {
  folder: UseFolderEmailsResult;
  threaded: boolean;
  unified: boolean;
  visibleCount: number;
  unreadCount: number;
}

/** The list's rows from the folder's messages: filtered, threaded, ordered, bucketed, and published as the list order. */
export function useMessageListItems(sortDirection: MessageListSortDirection): MessageListModel {
  const folder = useFolderEmails();
  const focusedId = useInboxStore((s) => s.focusedMailboxId);
  const owner = useInboxStore((s) => s.focusedAccountIdOfMailbox);
  const accounts = useInboxStore((s) => s.accounts);
  const globalThreading = useInboxStore((s) => s.threadingEnabled);
  const expanded = useInboxStore((s) => s.expandedThreadIdsByMailbox);
  const weekStartPref = useInboxStore((s) => s.weekStart);
  const quick = useQuickFilterStore();

  const unified = isUnifiedViewId(focusedId);
  const threadingFor = useMemo(
    () => (accountId: string) =>
      effectiveThreadingEnabled(findEntry(accounts, accountId)?.account, globalThreading),
    [accounts, globalThreading],
  );
  const threaded = unified
    ? accounts.some((entry) => threadingFor(entry.account.id))
    : owner !== null && findEntry(accounts, owner) !== undefined && threadingFor(owner);

  const filtering = quick.visible || anyFilterOn(quick.filters) || quick.text.trim() !== "";
  const filtered = useMemo(
    () =>
      filtering
        ? applyQuickFilters(folder.emails, {
            filters: quick.filters,
            text: quick.text,
            textScope: quick.textScope,
          })
        : folder.emails,
    [filtering, folder.emails, quick.filters, quick.text, quick.textScope],
  );
  const pool = useCrossFolderThreadMembers(threaded ? filtered : []);
  // One remembering grouping per account, so a further page regroups only the threads it touches.
  const [groupThreadsForAccount] = useState(createAccountThreadGroupers);
  // Only placeholders are checked against it: without any, a long list skips the set.
  const hydratedIds = useMemo(
    () => (folder.placeholderRows.length === 0 ? NO_IDS : new Set(folder.emails.map((email) => email.id))),
    [folder.emails, folder.placeholderRows],
  );

  const model = useMemo(() => {
    const built = buildMessageListItems({
      emails: filtered,
      placeholders: quick.visible ? [] : folder.placeholderRows,
      threaded,
      unified,
      threadingForAccount: threadingFor,
      expandedThreadIdsForAccount: (accountId) => expanded.get(expansionKey(accountId, focusedId ?? "")),
      crossFolderPool: pool,
      groupThreadsForAccount,
      hydratedIds,
      sortDirection,
      now: new Date(),
      weekStart: resolveWeekStart(weekStartPref),
    });
    return {
      ...built,
      visibleCount: filtered.length,
      unreadCount: filtered.filter((email) => !email.isRead).length,
    };
  }, [
    filtered,
    quick.visible,
    folder.placeholderRows,
    threaded,
    unified,
    threadingFor,
    expanded,
    focusedId,
    pool,
    groupThreadsForAccount,
    hydratedIds,
    sortDirection,
    weekStartPref,
  ]);

  const orderKey = model.order.join("\u0001");
  useEffect(() => {
    useInboxStore.getState().setCurrentListOrder(orderKey === "" ? [] : orderKey.split("\u0001"));
  }, [orderKey]);

  return { ...model, folder, threaded, unified };
}
