import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

import { providerCanPurge } from "@corvanta/core/mail/providers";
import type { EmailRow } from "@corvanta/core/models/emailRow";
import { useTheme } from "@corvanta/ui/theme";

import type { SelectedEmail } from "../../../hooks/useSelectedThread";
import { getSyncEngine, hasSyncEngine } from "../../../startup/syncEngineRegistry";
import { useCommand } from "../../../shortcuts/useCommand";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import { useInboxStore } from "../../../stores/inboxStore";
import { useAutoMarkRead } from "./autoMarkRead";
import {
  AUTO_SCROLL_DEFER_MS,
  isFullyInViewport,
  type PaneScrollTracker,
  shouldDeferAutoScroll,
} from "./autoScroll";
import { folderLabel } from "./messageFormat";
import { ThreadItem, type SenderMenuAction } from "./ThreadItem";
import { showMoreText, threadMembers, threadSummaryLine, threadViewItems } from "./threadViewModel";
import { type StoredContent, useStoredContents, useThreadRows } from "../../../hooks/useThreadData";
import { useProgressiveBodies } from "./useProgressiveBodies";
import { useThreadExpansion } from "./useThreadExpansion";

export interface ThreadViewProps {
  accountId: string;
  threadId: string;
  initialFocusEmailId: string | null;
  /** The pane's selected message with its cached body, when it belongs to this thread. */
  selectedEmail: SelectedEmail | null;
  bodyLoading: boolean;
  scroll: PaneScrollTracker;
  onSenderMenuAction: (action: SenderMenuAction, email: SelectedEmail) => void;
}

/** The conversation as a stack of cards: the newest and the unread open, a long leading run folded. */
export function ThreadView(props: ThreadViewProps) {
  const { accountId, threadId, selectedEmail, bodyLoading, scroll } = props;
  const theme = useTheme();
  const { rows, memberships, mailboxes } = useThreadRows(accountId, threadId);
  const focusedMailboxId = useInboxStore((state) => state.focusedMailboxId);
  const account = useInboxStore((state) => findEntry(state.accounts, accountId)?.account);
  const seconds = useInboxStore((state) => state.autoMarkReadSeconds);
  const trash = mailboxes.find((mailbox) => mailbox.role === "trash") ?? null;
  const members = useMemo(
    () =>
      threadMembers({
        rows,
        memberships,
        trashMailboxId: trash?.id ?? null,
        viewingTrash: !!trash && focusedMailboxId === trash.id,
      }),
    [rows, memberships, trash, focusedMailboxId],
  );
  const opened = useOpenedMessage(threadId, props.initialFocusEmailId, members);
  const expansion = useThreadExpansion(threadId, opened, members);
  const latest = members[members.length - 1] ?? null;
  const activeId = selectedEmail?.id ?? null;

  // The stored bodies of every open card, the selected one's too: it shows its stored body while the
  // selection's own copy is still on its way, rather than dropping its frame to a placeholder and back.
  const openIds = useMemo(
    () => members.filter((member) => expansion.expanded.has(member.id)).map((m) => m.id),
    [members, expansion.expanded],
  );
  const { contents, pending } = useStoredContents(accountId, openIds);
  const cardEmails = useCardEmails(members, contents);
  usePrioritiseBodies(accountId, members, openIds, contents);

  // Marks every open unread message when the countdown ends, read at that moment.
  const liveMembers = useRef(members);
  useEffect(() => {
    liveMembers.current = members;
  });
  const anyOpenUnread = members.some((member) => expansion.expanded.has(member.id) && !member.isRead);
  useAutoMarkRead(anyOpenUnread ? `${accountId}|${threadId}` : null, seconds, () => {
    const state = useInboxStore.getState();
    for (const member of liveMembers.current) {
      if (expansion.live.current.has(member.id) && !member.isRead)
        void state.markEmailRead(member.id, true, member.accountId);
    }
  });

  const items = threadViewItems(members, expansion.expanded, expansion.revealed);
  const activate = (id: string, index: number) => {
    expansion.expand(id, index);
    useInboxStore.getState().setSelectedEmailId(id);
  };
  const collapse = (id: string) => {
    expansion.collapse(id);
    const state = useInboxStore.getState();
    if (id === state.selectedEmailId && latest) state.setSelectedEmailId(latest.id);
  };

  useCommand("thread.nextMessage", () => expansion.moveFocus("next", members.length));
  useCommand("thread.prevMessage", () => expansion.moveFocus("prev", members.length));
  useCommand("thread.toggleExpand", () => {
    const focused = expansion.focus === null ? null : members[expansion.focus];
    if (!focused) return;
    if (expansion.expanded.has(focused.id) && focused.id !== latest?.id) collapse(focused.id);
    else activate(focused.id, expansion.focus ?? 0);
  });

  const listRef = useRef<HTMLDivElement>(null);
  const firstBody = opened ?? latest?.id ?? null;
  // The opened message's body first, then the others from the newest up.
  const bodyOrder = useMemo(() => {
    const rest = openIds.filter((id) => id !== firstBody).reverse();
    return firstBody !== null && openIds.includes(firstBody) ? [firstBody, ...rest] : rest;
  }, [openIds, firstBody]);
  const bodyShown = useProgressiveBodies(
    listRef,
    `${accountId}|${threadId}|${firstBody ?? ""}`,
    bodyOrder,
    scroll,
  );
  const focusedId = expansion.focus === null ? null : (members[expansion.focus]?.id ?? null);
  useCardAutoScroll(listRef, scroll, focusedId, threadId, opened ?? latest?.id ?? null, expansion.revealed);

  const summary = threadSummaryLine(members);
  const canPurge = account ? providerCanPurge(account.provider) : false;
  const mailboxName = new Map(mailboxes.map((mailbox) => [mailbox.id, mailbox.name]));
  return (
    <div ref={listRef} style={{ display: "flex", flexDirection: "column", gap: 10 }}>
      {summary && (
        <div style={{ fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text3 }}>{summary}</div>
      )}
      {items.map((item) => {
        if (item.kind === "more")
          return (
            <button
              key="more"
              type="button"
              onClick={expansion.reveal}
              style={{
                alignSelf: "flex-start",
                border: "none",
                background: "transparent",
                color: theme.colors.accent,
                cursor: "pointer",
                fontSize: theme.typography.sizes.msgMeta,
                padding: "4px 0",
              }}
            >
              {showMoreText(item.hidden)}
            </button>
          );
        const member = item.email;
        const stored = cardEmails.get(member.id);
        const isActive =
          member.id === activeId && selectedEmail !== null && (!!selectedEmail.body || !stored?.body);
        const shown = isActive ? selectedEmail : stored;
        if (!shown) return null;
        const waitsItsTurn = item.mode === "expanded" && !bodyShown(member.id);
        const email = waitsItsTurn ? { ...shown, body: null } : shown;
        const loading =
          waitsItsTurn || (isActive ? bodyLoading : !email.body && (member.bodyHydrated ? pending : true));
        const boxes = memberships?.get(member.id) ?? [];
        const firstBox = boxes[0] ? mailboxName.get(boxes[0]) : undefined;
        return (
          <ThreadItem
            key={member.id}
            email={email}
            bodyLoading={loading}
            mode={item.mode}
            onExpand={() => activate(member.id, item.index)}
            {...(member.id !== latest?.id ? { onCollapse: () => collapse(member.id) } : {})}
            folderLabel={firstBox === undefined ? null : folderLabel(firstBox, account?.displayName ?? "")}
            isFocused={expansion.focus === item.index}
            onSenderMenuAction={props.onSenderMenuAction}
            inTrash={!!trash && boxes.includes(trash.id)}
            canPurge={canPurge}
          />
        );
      })}
    </div>
  );
}

const NO_ATTACHMENTS: SelectedEmail["attachments"] = Object.freeze([]);

/**
 * Each member with its stored body, the same object from one render to the
 * next while neither changed: the cards' bodies then skip the work of a new
 * message on every focus move.
 */
function useCardEmails(
  members: readonly EmailRow[],
  contents: ReadonlyMap<string, StoredContent> | null,
): ReadonlyMap<string, SelectedEmail> {
  // A cache kept for the view's life; entries go with their rows.
  const [made] = useState(
    () => new WeakMap<EmailRow, { stored: StoredContent | undefined; email: SelectedEmail }>(),
  );
  return useMemo(() => {
    const byId = new Map<string, SelectedEmail>();
    for (const member of members) {
      const stored = contents?.get(member.id);
      let entry = made.get(member);
      if (!entry || entry.stored !== stored) {
        const email = {
          ...member,
          body: stored?.body ?? null,
          attachments: stored?.attachments ?? NO_ATTACHMENTS,
        };
        entry = { stored, email };
        made.set(member, entry);
      }
      byId.set(member.id, entry.email);
    }
    return byId;
  }, [made, members, contents]);
}

/**
 * The message the thread was opened on: the selection when the thread opened,
 * or the first selection that belongs to it (the list selects the latest a
 * moment after the thread). Activating a card later does not change it.
 */
function useOpenedMessage(threadId: string, selected: string | null, members: readonly { id: string }[]) {
  const [opened, setOpened] = useState<{ threadId: string; id: string | null }>({ threadId, id: selected });
  const isMember = (id: string | null) => id !== null && members.some((member) => member.id === id);
  let current = opened;
  if (opened.threadId !== threadId) current = { threadId, id: selected };
  else if (!isMember(opened.id) && isMember(selected)) current = { threadId, id: selected };
  if (current !== opened) setOpened(current);
  return current.id;
}

/** Moves open messages whose body is neither hydrated nor stored to the front of the fetch queue. */
function usePrioritiseBodies(
  accountId: string,
  members: readonly { id: string; bodyHydrated: boolean }[],
  openIds: readonly string[],
  contents: ReadonlyMap<string, { body: unknown }> | null,
) {
  useEffect(() => {
    if (!contents || !hasSyncEngine()) return;
    for (const id of openIds) {
      const member = members.find((candidate) => candidate.id === id);
      if (!member || member.bodyHydrated || contents.get(id)?.body) continue;
      try {
        getSyncEngine().prioritizeBody(accountId, id);
      } catch {
        // Prioritising is an optimisation; the body still arrives in turn.
      }
    }
  }, [accountId, members, openIds, contents]);
}

function cardTop(list: HTMLElement, container: HTMLElement, id: string) {
  const card = [...list.querySelectorAll<HTMLElement>("[data-thread-card]")].find(
    (node) => node.dataset.threadCard === id,
  );
  if (!card) return null;
  const offset =
    card.getBoundingClientRect().top - container.getBoundingClientRect().top + container.scrollTop;
  return { offset, rowHeight: card.getBoundingClientRect().height };
}

/**
 * Brings the focused card (and, once per thread, the opened one) to the top of
 * the pane unless it is already wholly visible; a recent user scroll wins and
 * the move is tried again a little later.
 */
function useCardAutoScroll(
  list: React.RefObject<HTMLDivElement | null>,
  scroll: PaneScrollTracker,
  focusedId: string | null,
  threadId: string,
  openedId: string | null,
  revealed: boolean,
) {
  const scrolledThread = useRef<string | null>(null);
  useLayoutEffect(() => {
    const target = focusedId ?? (scrolledThread.current === threadId ? null : openedId);
    if (!target) return undefined;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const attempt = () => {
      const container = scroll.container;
      const node = list.current;
      if (!container || !node) return;
      const row = cardTop(node, container, target);
      if (!row) return;
      if (focusedId === null) scrolledThread.current = threadId;
      if (
        shouldDeferAutoScroll({
          now: Date.now(),
          lastUserScrollAt: scroll.lastUserScrollAt,
          deferMs: AUTO_SCROLL_DEFER_MS,
        })
      ) {
        timer = setTimeout(attempt, AUTO_SCROLL_DEFER_MS);
        return;
      }
      const view = { scrollTop: container.scrollTop, viewportHeight: container.clientHeight };
      if (!isFullyInViewport(row, view)) scroll.scrollTo(row.offset);
    };
    attempt();
    return () => {
      if (timer) clearTimeout(timer);
    };
  }, [focusedId, openedId, threadId, list, scroll, revealed]);
}
