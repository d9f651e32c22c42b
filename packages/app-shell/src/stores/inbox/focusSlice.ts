import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { effectiveThreadingEnabled } from "../../lib/threadGrouping";
import { isUnifiedViewId } from "../../lib/unifiedViews";
import { findEntry } from "./accountRegistryModel";
import { samePairwise } from "./cacheEquality";
import { neighbour } from "./inboxNeighbours";
import {
  type ActivePane,
  CLEARED_SELECTION,
  expansionKey,
  latestThreadEmailId,
  rangeBetween,
  type SelectionFields,
  type ThreadAccountRef,
} from "./selectionModel";
import type { InboxSliceCreator } from "./sliceTypes";
import { collectThreadRowsFromDb } from "./threadRows";

export interface MobileReaderEntry {
  accountId: string;
  emailId: string;
  [field: string]: unknown;
}

export interface FocusSlice extends SelectionFields {
  expandedThreadIdsByMailbox: ReadonlyMap<string, ReadonlySet<string>>;
  currentListOrder: readonly string[];
  mobileReaderSequence: readonly MobileReaderEntry[];
  activePane: ActivePane;
  setFocusedMailboxId(id: string | null, accountId: string | null): void;
  toggleFolderExpanded(id: string): void;
  setSelectedEmailId(id: string | null): void;
  extendSelectionTo(targetId: string, orderedIds: readonly string[]): void;
  toggleSelectionOf(targetId: string): void;
  selectThread(accountId: string, threadId: string): void;
  setSelectedThreadRefs(refs: readonly ThreadAccountRef[]): void;
  toggleThreadSelection(accountId: string, threadId: string): void;
  toggleThreadExpansion(accountId: string, mailboxId: string, threadId: string): void;
  collapseAllThreads(accountId: string, mailboxId: string): void;
  setCurrentListOrder(order: readonly string[]): void;
  setMobileReaderSequence(sequence: readonly MobileReaderEntry[]): void;
  selectNextInList(): void;
  selectPrevInList(): void;
  setActivePane(pane: ActivePane): void;
}

export const createFocusSlice: InboxSliceCreator<FocusSlice> = (set, get) => {
  /** Whether the account threads its lists: its own choice, else the global setting. */
  const threadingFor = (accountId: string) =>
    effectiveThreadingEnabled(findEntry(get().accounts, accountId)?.account, get().threadingEnabled);

  function step(direction: 1 | -1): void {
    const { currentListOrder: order, selectedEmailId } = get();
    if (order.length === 0) return;
    const index = selectedEmailId === null ? -1 : order.indexOf(selectedEmailId);
    const entry = order[index < 0 ? 0 : index + direction];
    if (entry === undefined || entry === selectedEmailId) return;
    get().setSelectedEmailId(entry);
    void (async () => {
      if (!hasDatabase()) return;
      const db = getDatabase();
      const accountId = await db.emails.findAccountIdForEmail(entry);
      if (!accountId) return;
      const row = await db.emails.get(accountId, entry);
      if (get().selectedEmailId !== entry || !row?.threadId || !threadingFor(accountId)) return;
      get().selectThread(accountId, row.threadId);
      // Opening the thread focuses its newest member; keep the entry the user stepped to.
      if (get().selectedEmailId !== entry) set({ selectedEmailId: entry, selectedEmailIds: [entry] });
    })().catch(() => undefined);
  }

  return {
    ...CLEARED_SELECTION,
    expandedThreadIdsByMailbox: new Map(),
    currentListOrder: [],
    mobileReaderSequence: [],
    activePane: "list",

    setFocusedMailboxId: (id, accountId) => {
      if (neighbour("searchShowing")?.()) neighbour("clearSearch")?.();
      const view = isUnifiedViewId(id);
      const state = get();
      let owner = view ? null : accountId;
      if (!view && id !== null && owner === null) {
        console.warn(`[inboxStore] focusing mailbox ${id} without its account; using the active account`);
        owner = state.account?.id ?? null;
      }
      if (id === state.focusedMailboxId && owner === state.focusedAccountIdOfMailbox) {
        // Clicking the current folder again returns from the full-column reader to the list.
        if (state.listOnlyReaderOpen) set({ listOnlyReaderOpen: false });
        return;
      }
      const previous = { mailboxId: state.focusedMailboxId, accountId: state.focusedAccountIdOfMailbox };
      if (view || id === null) {
        set({ focusedMailboxId: id, focusedAccountIdOfMailbox: null, ...CLEARED_SELECTION });
      } else {
        const entry = owner ? findEntry(state.accounts, owner) : undefined;
        const remember = state.rememberLastActiveAccount && entry?.capabilities.mail === true;
        set({
          focusedMailboxId: id,
          focusedAccountIdOfMailbox: owner,
          ...(entry ? { account: entry.account, adapter: entry.adapter } : {}),
          ...(remember && owner ? { lastActiveAccountId: owner } : {}),
          ...CLEARED_SELECTION,
        });
      }
      if (!view && previous.accountId && previous.mailboxId && previous.mailboxId !== id) {
        get().collapseAllThreads(previous.accountId, previous.mailboxId);
      }
    },

    toggleFolderExpanded: (id) => {
      const current = get().expandedFolderIds;
      const next: Record<string, true> = current[id]
        ? Object.fromEntries(Object.entries(current).filter(([key]) => key !== id))
        : { ...current, [id]: true };
      set({ expandedFolderIds: next });
    },

    setSelectedEmailId: (id) => {
      const content = get().cachedSelectedEmailContent;
      set({
        ...(content && content.emailId !== id ? { cachedSelectedEmailContent: null } : {}),
        selectedEmailId: id,
        selectedEmailIds: id === null ? [] : [id],
        selectionAnchorId: id,
      });
    },

    extendSelectionTo: (targetId, orderedIds) => {
      const anchor = get().selectionAnchorId;
      const range = anchor === null ? null : rangeBetween(orderedIds, anchor, targetId);
      if (range === null) {
        get().setSelectedEmailId(targetId);
        return;
      }
      set({ selectedEmailIds: range, selectedEmailId: targetId });
    },

    toggleSelectionOf: (targetId) => {
      const { selectedEmailIds, selectedEmailId } = get();
      if (selectedEmailIds.includes(targetId)) {
        const remaining = selectedEmailIds.filter((id) => id !== targetId);
        set({
          selectedEmailIds: remaining,
          selectedEmailId:
            selectedEmailId === targetId ? (remaining[remaining.length - 1] ?? null) : selectedEmailId,
          selectionAnchorId: targetId,
        });
      } else {
        set({
          selectedEmailIds: [...selectedEmailIds, targetId],
          selectedEmailId: targetId,
          selectionAnchorId: targetId,
        });
      }
    },

    selectThread: (accountId, threadId) => {
      const noted = get().selectedEmailId;
      set({
        selectedThreadId: threadId,
        selectedThreadAccountId: accountId,
        selectedThreadRefs: [{ accountId, threadId }],
      });
      void collectThreadRowsFromDb(threadId, accountId)
        .then((rows) => {
          const state = get();
          if (state.selectedThreadId !== threadId || state.selectedThreadAccountId !== accountId) return;
          if (state.selectedEmailId !== noted) return;
          const latest = latestThreadEmailId(rows);
          if (latest === null) return;
          set({ selectedEmailId: latest, selectedEmailIds: [latest], selectionAnchorId: latest });
        })
        .catch(() => undefined);
    },

    setSelectedThreadRefs: (refs) => set({ selectedThreadRefs: [...refs] }),

    toggleThreadSelection: (accountId, threadId) => {
      const refs = get().selectedThreadRefs;
      const has = refs.some((r) => r.accountId === accountId && r.threadId === threadId);
      if (has) {
        const remaining = refs.filter((r) => !(r.accountId === accountId && r.threadId === threadId));
        const open = get().selectedThreadId === threadId && get().selectedThreadAccountId === accountId;
        set({
          selectedThreadRefs: remaining,
          ...(open
            ? {
                selectedThreadId: null,
                selectedThreadAccountId: null,
                selectedEmailId: null,
                selectedEmailIds: [],
                selectionAnchorId: null,
              }
            : {}),
        });
        return;
      }
      get().selectThread(accountId, threadId);
      set({ selectedThreadRefs: [...refs, { accountId, threadId }] });
    },

    toggleThreadExpansion: (accountId, mailboxId, threadId) => {
      const key = expansionKey(accountId, mailboxId);
      const map = new Map(get().expandedThreadIdsByMailbox);
      const threads = new Set(map.get(key) ?? []);
      if (threads.has(threadId)) threads.delete(threadId);
      else threads.add(threadId);
      map.set(key, threads);
      set({ expandedThreadIdsByMailbox: map });
    },

    collapseAllThreads: (accountId, mailboxId) => {
      const key = expansionKey(accountId, mailboxId);
      const current = get().expandedThreadIdsByMailbox;
      if (!current.has(key)) return;
      const map = new Map(current);
      map.delete(key);
      set({ expandedThreadIdsByMailbox: map });
    },

    setCurrentListOrder: (order) => {
      if (samePairwise(get().currentListOrder, order, (a, b) => a === b)) return;
      set({ currentListOrder: [...order] });
    },

    setMobileReaderSequence: (sequence) => {
      const same = (a: MobileReaderEntry, b: MobileReaderEntry) =>
        a.accountId === b.accountId && a.emailId === b.emailId;
      if (samePairwise(get().mobileReaderSequence, sequence, same)) return;
      set({ mobileReaderSequence: [...sequence] });
    },

    selectNextInList: () => step(1),
    selectPrevInList: () => step(-1),

    setActivePane: (pane) => {
      if (get().activePane !== pane) set({ activePane: pane });
    },
  };
};
