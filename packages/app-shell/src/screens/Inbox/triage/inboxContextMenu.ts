import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { mailboxRowToMailbox } from "../../../hooks/mailRows";
import { UNIFIED_INBOX_ORDER_ID } from "../../../lib/accountOrder";
import { mailAccountsForUnified } from "../../../lib/unifiedInclusion";
import { COLLAPSED_SIDEBAR_WIDTH } from "../../../shells/inboxLayout";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import type { InboxState } from "../../../stores/inbox/inboxState";
import type { ContextMenuEntry } from "../../../stores/inbox/uiTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import { commandChord } from "./commandChords";
import { buildMessageMenu } from "./messageMenu";
import { resolveMessageContextTarget } from "./messageTargets";
import { buildAccountMenu, buildFolderMenu, type PendingRemoval } from "./sidebarMenus";
import { snoozeMenuItems } from "./snoozeMenu";
import { buildUnifiedInboxMenuItems } from "./unifiedInboxMenu";

export const setUnifiedExcluded = (next: ReadonlySet<string>): void =>
  useInboxStore.setState({ unifiedExcludedAccountIds: new Set(next) });

/** The unified inbox row's menu for the current store. */
export function unifiedInboxMenuFor(state: InboxState): ContextMenuEntry[] {
  return buildUnifiedInboxMenuItems({
    mailAccounts: mailAccountsForUnified(state.accounts),
    excluded: state.unifiedExcludedAccountIds,
    setExcluded: setUnifiedExcluded,
    customName: state.unifiedInboxName,
    setName: state.setUnifiedInboxName,
    openPrompt: state.openPrompt,
  });
}

export interface RightClickContext {
  requestRemoval: (pending: PendingRemoval) => void;
}

async function sidebarMenu(state: InboxState, at: { x: number; y: number }, context: RightClickContext) {
  if (state.hoveredAccountId === UNIFIED_INBOX_ORDER_ID) return unifiedInboxMenuFor(state);
  const account = state.hoveredAccountId ? findEntry(state.accounts, state.hoveredAccountId) : undefined;
  if (account) return buildAccountMenu(state, account, context.requestRemoval);
  const id = state.hoveredMailboxId;
  if (!id || !hasDatabase()) return null;
  const owner = state.hoveredMailboxAccountId;
  const rows = owner
    ? await getDatabase().mailboxes.listForAccount(owner)
    : await getDatabase().mailboxes.listAll();
  const row = rows.find((m) => m.id === id);
  if (!row) return null;
  const siblings = owner ? rows : rows.filter((m) => m.accountId === row.accountId);
  return buildFolderMenu(
    state,
    mailboxRowToMailbox(row),
    siblings.map(mailboxRowToMailbox),
    findEntry(state.accounts, row.accountId),
    at,
  );
}

async function messageMenu(initial: InboxState, at: { x: number; y: number }) {
  let state = initial;
  let target = await resolveMessageContextTarget(state);
  if (!target) return null;
  // The menu acts on what the pointer is on: an unselected row becomes the whole selection.
  if (!target.selectedEmailIds.includes(target.email.id)) {
    useInboxStore.setState({ selectedThreadRefs: [], selectedThreadId: null, selectedThreadAccountId: null });
    useInboxStore.getState().setSelectedEmailId(target.email.id);
    state = useInboxStore.getState();
    target = await resolveMessageContextTarget(state);
    if (!target) return null;
  }
  return buildMessageMenu({
    state,
    target,
    at,
    snoozeItems: (refs) => snoozeMenuItems(state, refs),
    chords: {
      reply: commandChord(state, "mail.reply"),
      replyAll: commandChord(state, "mail.replyAll"),
      forward: commandChord(state, "mail.forward"),
    },
  });
}

/** Builds and opens the menu for whatever is under the pointer at (x, y). */
export async function openInboxContextMenu(x: number, y: number, context: RightClickContext): Promise<void> {
  const state = useInboxStore.getState();
  const edge = state.sidebarCollapsed ? COLLAPSED_SIDEBAR_WIDTH : state.sidebarWidth;
  const at = { x, y };
  const items = x < edge ? await sidebarMenu(state, at, context) : await messageMenu(state, at);
  if (items && items.length > 0) useInboxStore.getState().openContextMenu({ x, y, items });
}
