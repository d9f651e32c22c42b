import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import type { Email } from "@corvanta/core/models/email";
import { useTheme } from "@corvanta/ui/theme";
import { useShallow } from "zustand/react/shallow";

import { type MailboxMap, useMailboxMap } from "../../../hooks/useMailboxMap";
import { useAccountIds } from "../../../hooks/useAccountIds";
import { useCommand, useShortcutScope } from "../../../shortcuts";
import { useInboxStore } from "../../../stores/inboxStore";
import { useAuthStore } from "../../../stores/authStore";
import { useQuickFilterStore } from "../QuickFilterBar/quickFilterStore";
import { getHydrationCoordinator } from "@corvanta/core/sync/folderIds/hydrationCoordinator";
import { EmailDragGhost } from "./drag/EmailDragGhost";
import { useMessageDrag } from "./drag/useMessageDrag";
import { BulkDeleteCard, ListEmpty, ListError, ListFooter, ListSkeleton } from "./ListBodyStates";
import type { MessageListItem } from "./listItems";
import {
  allRowsSelected,
  extendSelection,
  isSelectedThread,
  stepSelection,
  toggleSelectAll,
  type ExtendTarget,
  type ListSelectionActions,
} from "./listNavigation";
import {
  folderListFooterState,
  inboxListPlaceholderState,
  reverseSortDirection,
  type MessageListSortDirection,
} from "./listStates";
import { openListActionsMenu } from "../triage/listActionsMenu";
import { MessageListHeader, useListTitle } from "./MessageListHeader";
import { DateSeparator, MessageRow, PlaceholderRow, ThreadChildRow, type RowPress } from "./MessageRow";
import { placeholderRequests } from "./placeholderLookahead";
import { RowEnvironment } from "./rowEnvironment";
import { RowStyleSheet } from "./rowSheet";
import { DesktopSwipeableRow } from "./swipe/DesktopSwipeableRow";
import { storeSwipeDeps } from "./swipe/storeSwipeDeps";
import { resolveSwipeEmail, rowTargetOf } from "./swipe/rowTargets";
import { swipeRowNativeId as swipeRowIdOf } from "./swipe/swipeRowId";
import { useMessageListSwipe } from "./swipe/useMessageListSwipe";
import { ThreadRow } from "./ThreadRow";
import { refreshFocusedList } from "./refreshFocusedList";
import { type MessageListModel, useMessageListItems } from "./useMessageListItems";
import { itemOffsets } from "./virtualWindow";
import { VirtualRows, type ViewableChange } from "./VirtualRows";

const store = () => useInboxStore.getState();

const selectionActions: ListSelectionActions = {
  selectThread: (accountId, threadId) => store().selectThread(accountId, threadId),
  setSelectedEmailId: (id) => store().setSelectedEmailId(id),
  setSelectedThreadRefs: (refs) => store().setSelectedThreadRefs(refs),
  patchSelection: (fields) => useInboxStore.setState(fields),
};

const THREAD_CLEARED = { selectedThreadId: null, selectedThreadAccountId: null, selectedThreadRefs: [] };

function openInListOnlyLayout(): void {
  if (store().readingPanePosition === "none") store().setListOnlyReaderOpen(true);
}

function requestPlaceholderTap(accountId: string | undefined, emailId: string): void {
  const account = accountId ?? store().account?.id;
  if (account) getHydrationCoordinator()?.requestTap({ accountId: account, emailId });
}

/**
 * The middle pane: the focused folder's rows with their header, states,
 * selection, keyboard steps, swipes and drags. The folder's reads and the rows
 * built from them live here, the selection in the pane below: a click in the
 * list renders the pane again, not the folder's reads.
 */
export function MessageList() {
  const [sortDirection, setSortDirection] = useState<MessageListSortDirection>("desc");
  const model = useMessageListItems(sortDirection);
  const accountIds = useAccountIds();
  const { map: mailboxMap } = useMailboxMap(accountIds);
  const focusedId = useInboxStore((s) => s.focusedMailboxId);
  const owner = useInboxStore((s) => s.focusedAccountIdOfMailbox);
  const focusedName =
    focusedId && owner
      ? (mailboxMap.get(owner)?.find((mailbox) => mailbox.id === focusedId)?.name ?? null)
      : null;
  const title = useListTitle(focusedName);
  return (
    <MessageListPane
      model={model}
      mailboxMap={mailboxMap}
      title={title}
      sortDirection={sortDirection}
      onToggleSort={() => setSortDirection(reverseSortDirection)}
    />
  );
}

interface MessageListPaneProps {
  model: MessageListModel;
  mailboxMap: MailboxMap;
  title: string;
  sortDirection: MessageListSortDirection;
  onToggleSort: () => void;
}

function MessageListPane({ model, mailboxMap, title, sortDirection, onToggleSort }: MessageListPaneProps) {
  const theme = useTheme();
  const [refreshing, setRefreshing] = useState(false);
  const { items, folder, threaded } = model;
  const focusedId = useInboxStore((s) => s.focusedMailboxId);
  const owner = useInboxStore((s) => s.focusedAccountIdOfMailbox);
  const selection = useInboxStore(
    useShallow((s) => ({
      selectedEmailId: s.selectedEmailId,
      selectedEmailIds: s.selectedEmailIds,
      selectionAnchorId: s.selectionAnchorId,
      selectedThreadId: s.selectedThreadId,
      selectedThreadAccountId: s.selectedThreadAccountId,
      selectedThreadRefs: s.selectedThreadRefs,
    })),
  );
  const listPaneActive = useInboxStore((s) => s.activePane === "list");
  const firstSyncCompleted = useInboxStore((s) => s.firstSyncCompleted);
  const bulkDelete = useInboxStore((s) => s.bulkDeleteProgress);
  const signedIn = useAuthStore((s) => s.status === "signed-in");
  const itemsRef = useRef(items);
  useEffect(() => {
    itemsRef.current = items;
  }, [items]);
  const mailboxMapRef = useRef(mailboxMap);
  useEffect(() => {
    mailboxMapRef.current = mailboxMap;
  }, [mailboxMap]);
  const scroller = useRef<HTMLDivElement>(null);
  const section = useRef<HTMLElement>(null);
  const [width, setWidth] = useState(0);

  useEffect(() => {
    const element = section.current;
    if (!element) return;
    if (typeof ResizeObserver === "undefined") {
      setWidth(element.clientWidth);
      return;
    }
    // The observer's first report follows the browser's own layout pass: reading
    // the width here would force the first screen's whole layout inside the render.
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useEffect(() => useQuickFilterStore.getState().onMailboxSwitch(), [focusedId]);
  useShortcutScope("pane.list", listPaneActive);
  useMessageDrag(() => itemsRef.current);
  const swipe = useMessageListSwipe({
    rowWidth: width,
    resolve: (target) => resolveSwipeEmail(itemsRef.current, target),
    deps: (startPoint) =>
      storeSwipeDeps({
        mailboxesOf: (accountId) => mailboxMapRef.current.get(accountId) ?? [],
        startPoint: () => startPoint,
      }),
  });

  const scrollToKey = useCallback((key: string | null) => {
    const element = scroller.current;
    if (!element || key === null) return;
    const index = itemsRef.current.findIndex((item) => item.key === key);
    if (index < 0) return;
    const offsets = itemOffsets(itemsRef.current);
    const top = (offsets[index] ?? 0) - element.clientHeight / 2;
    element.scrollTo({ top: Math.max(0, top) });
    requestAnimationFrame(() =>
      (element.querySelector(`[data-key="${CSS.escape(key)}"] [role=option]`) as HTMLElement | null)?.focus(),
    );
  }, []);

  const hasRows = () => itemsRef.current.some((item) => item.kind !== "separator");
  const step = (direction: "up" | "down") =>
    scrollToKey(stepSelection(direction, itemsRef.current, threaded, store(), selectionActions));
  const extend = (target: ExtendTarget) =>
    scrollToKey(extendSelection(target, itemsRef.current, threaded, store(), selectionActions));
  useCommand("list.next", () => step("down"), { when: hasRows });
  useCommand("list.prev", () => step("up"), { when: hasRows });
  useCommand("list.extendNext", () => extend("down"), { when: hasRows });
  useCommand("list.extendPrev", () => extend("up"), { when: hasRows });
  useCommand("list.extendToTop", () => extend("top"), { when: hasRows });
  useCommand("list.extendToBottom", () => extend("bottom"), { when: hasRows });
  useCommand("list.selectAll", () => toggleSelectAll(itemsRef.current, store(), selectionActions), {
    when: hasRows,
  });

  const orderedEmailIds = useCallback(
    () => itemsRef.current.flatMap((item) => (item.kind === "email" ? [item.email.id] : [])),
    [],
  );
  const onEmailPress = useCallback(
    (email: Email, press: RowPress) => {
      if (press.ctrl) return store().toggleSelectionOf(email.id);
      if (press.shift) return store().extendSelectionTo(email.id, orderedEmailIds());
      useInboxStore.setState(THREAD_CLEARED);
      store().setSelectedEmailId(email.id);
      openInListOnlyLayout();
    },
    [orderedEmailIds],
  );
  const onThreadPress = useCallback((accountId: string, threadId: string, press: RowPress) => {
    const state = store();
    if (press.ctrl) return state.toggleThreadSelection(accountId, threadId);
    if (press.shift && state.selectedThreadId !== null) {
      const threads = itemsRef.current.filter((item) => item.kind === "thread");
      const from = threads.findIndex((item) => item.kind === "thread" && isSelectedThread(state, item));
      const to = threads.findIndex(
        (item) => item.kind === "thread" && item.group.threadId === threadId && item.accountId === accountId,
      );
      if (from >= 0 && to >= 0) {
        const range = from <= to ? threads.slice(from, to + 1) : threads.slice(to, from + 1).reverse();
        state.setSelectedThreadRefs(
          range.map((item) => ({
            accountId: (item as { accountId: string }).accountId,
            threadId: (item as { group: { threadId: string } }).group.threadId,
          })),
        );
        return;
      }
    }
    state.selectThread(accountId, threadId);
    openInListOnlyLayout();
  }, []);
  const onToggleExpand = useCallback((accountId: string, threadId: string) => {
    store().toggleThreadExpansion(accountId, store().focusedMailboxId ?? "", threadId);
  }, []);
  const onChildPress = useCallback((accountId: string, threadId: string, emailId: string) => {
    store().selectThread(accountId, threadId);
    store().setSelectedEmailId(emailId);
    openInListOnlyLayout();
  }, []);
  const onViewable = useCallback((change: ViewableChange) => {
    const coordinator = getHydrationCoordinator();
    if (!coordinator) return;
    const requests = placeholderRequests(
      itemsRef.current,
      change,
      change.direction,
      store().account?.id ?? null,
    );
    for (const request of requests) coordinator.requestVisible(request);
  }, []);

  const selectedIds = useMemo(() => new Set(selection.selectedEmailIds), [selection.selectedEmailIds]);
  const refKeys = useMemo(
    () => new Set(selection.selectedThreadRefs.map((ref) => `${ref.accountId}\u0000${ref.threadId}`)),
    [selection.selectedThreadRefs],
  );
  const isSelected = useCallback(
    (item: MessageListItem): boolean => {
      switch (item.kind) {
        case "thread":
          return (
            isSelectedThread(selection, item) || refKeys.has(`${item.accountId}\u0000${item.group.threadId}`)
          );
        case "email":
          return selectedIds.has(item.email.id);
        case "thread-child":
          return selection.selectedEmailId === item.email.id;
        case "placeholder":
          return selection.selectedEmailId === item.emailId;
        default:
          return false;
      }
    },
    [selection, selectedIds, refKeys],
  );

  const allSelected = allRowsSelected(items, selection);
  // The selected rows the list shows: messages a filter hides stay selected, but are not counted.
  const selectedCount = useMemo(() => {
    const nothingSelected =
      selection.selectedEmailIds.length === 0 &&
      selection.selectedThreadRefs.length === 0 &&
      selection.selectedThreadId === null;
    // Most renders select nothing: a long list is then not walked for the count.
    if (nothingSelected) return 0;
    return items.filter((item) => (item.kind === "thread" || item.kind === "email") && isSelected(item))
      .length;
  }, [items, isSelected, selection]);
  const refresh = () => {
    setRefreshing(true);
    void refreshFocusedList(store()).finally(() => setRefreshing(false));
  };

  const bulkDeleting =
    bulkDelete !== null && bulkDelete.accountId === owner && bulkDelete.mailboxId === focusedId;
  const bodyState = inboxListPlaceholderState({
    bulkDeleting,
    loading: folder.loading,
    awaitingFirstSync: signedIn && !firstSyncCompleted,
    hasError: folder.error !== null,
    emailCount: folder.emails.length,
    itemCount: items.length,
  });

  const renderRow = (item: MessageListItem, selected: boolean) => {
    const row = rowContent(item, selected);
    const target = rowTargetOf(item);
    if (!target) return row;
    const rowId = swipeRowIdOf(target);
    return (
      <DesktopSwipeableRow
        target={target}
        active={swipe.activeRowId === rowId}
        swipeX={swipe.swipeX}
        side={swipe.side}
        action={swipe.action}
        springing={swipe.springing}
      >
        {row}
      </DesktopSwipeableRow>
    );
  };
  const rowContent = (item: MessageListItem, selected: boolean) => {
    switch (item.kind) {
      case "separator":
        return <DateSeparator label={item.label} />;
      case "email":
        return <MessageRow email={item.email} selected={selected} onPress={onEmailPress} />;
      case "thread":
        return (
          <ThreadRow
            group={item.group}
            accountId={item.accountId}
            selected={selected}
            onPress={onThreadPress}
            onToggleExpand={onToggleExpand}
          />
        );
      case "thread-child":
        return (
          <ThreadChildRow
            email={item.email}
            threadId={item.threadId}
            selected={selected}
            onPress={onChildPress}
          />
        );
      case "placeholder":
        return (
          <PlaceholderRow
            receivedAt={item.receivedAt}
            selected={selected}
            onPress={() => {
              requestPlaceholderTap(item.accountId, item.emailId);
              store().setSelectedEmailId(item.emailId);
              openInListOnlyLayout();
            }}
          />
        );
    }
  };

  return (
    <section
      ref={section}
      aria-label="Message list"
      onPointerEnter={() => store().setActivePane("list")}
      style={{
        flex: 1,
        minWidth: 0,
        display: "flex",
        flexDirection: "column",
        background: theme.colors.panel,
      }}
    >
      <RowStyleSheet />
      <MessageListHeader
        title={title}
        allSelected={allSelected}
        someSelected={selectedCount > 0}
        selectedCount={selectedCount}
        visibleCount={model.visibleCount}
        unreadCount={model.unreadCount}
        sortDirection={sortDirection}
        refreshing={refreshing}
        onToggleSelectAll={() => toggleSelectAll(items, store(), selectionActions)}
        onRefresh={refresh}
        onToggleSort={onToggleSort}
        onOpenActions={(anchor) =>
          void openListActionsMenu(anchor, {
            allSelected,
            anySelectable: items.some((item) => item.kind === "email" || item.kind === "thread"),
            anySelected: selectedCount > 0,
            anyVisibleUnread: model.unreadCount > 0,
            selectAll: () => {
              if (!allRowsSelected(itemsRef.current, store()))
                toggleSelectAll(itemsRef.current, store(), selectionActions);
            },
            clearSelection: () =>
              selectionActions.patchSelection({
                ...THREAD_CLEARED,
                selectedEmailId: null,
                selectedEmailIds: [],
                selectionAnchorId: null,
              }),
          })
        }
      />
      {bodyState === "bulk-delete" && bulkDelete ? (
        <BulkDeleteCard label={bulkDelete.label} completed={bulkDelete.completed} total={bulkDelete.total} />
      ) : null}
      {bodyState === "skeleton" ? <ListSkeleton /> : null}
      {bodyState === "error" ? <ListError error={folder.error ?? ""} onRetry={refresh} /> : null}
      {bodyState === "empty" ? <ListEmpty /> : null}
      {bodyState === "list" ? (
        <RowEnvironment>
          <VirtualRows
            scroller={scroller}
            items={items}
            isSelected={isSelected}
            footer={
              <ListFooter
                state={folderListFooterState({
                  exhausted: folder.exhausted,
                  walkComplete: folder.walkComplete,
                  backfillBusy: false,
                })}
              />
            }
            onNearEnd={() => {
              if (!folder.exhausted) folder.loadMore();
            }}
            onViewable={onViewable}
            render={renderRow}
          />
        </RowEnvironment>
      ) : null}
      <EmailDragGhost />
    </section>
  );
}
