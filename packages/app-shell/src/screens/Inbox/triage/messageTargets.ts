import type { Mailbox } from "@corvanta/core/models/mailbox";
import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { effectiveThreadingEnabled } from "../../../lib/threadGrouping";
import { findEntry } from "../../../stores/inbox/accountRegistryModel";
import type { InboxState } from "../../../stores/inbox/inboxState";
import type { ThreadAccountRef } from "../../../stores/inbox/selectionModel";
import { expandThreadedSelectionToRefs } from "../../../stores/inbox/threadRows";
import { resolveEmailOwner } from "../../../stores/inbox/triage/emailOwner";
import { moveTargetCandidates } from "./moveCandidates";

export interface EmailActionRef {
  emailId: string;
  accountId: string;
}

export interface MessageContextTarget {
  email: EmailRow & { mailboxIds: string[] };
  selectedEmailIds: string[];
  targetIds: string[];
  targetRefs: EmailActionRef[];
  /** The action set spans more than one message (one thread of four counts). */
  isMulti: boolean;
  /** More than one distinct row or thread was picked. */
  isMultiSelection: boolean;
  focusedRole: string | null;
  moveTargets: Pick<Mailbox, "id" | "name" | "role">[];
  selfEmail: string;
}

/** A flat multi-selection acts on its messages; otherwise a selected thread acts as a thread. */
export function shouldUseThreadActionTargets(state: InboxState): boolean {
  if (state.selectedEmailIds.length > 1) return false;
  if (state.selectedThreadRefs.length > 0) return true;
  return state.selectedThreadId !== null;
}

/**
 * The account holding a thread id. Thread ids repeat across accounts, so only
 * the accounts in view are asked, most specific first; none holding it: null.
 */
export async function resolveThreadOwner(state: InboxState, threadId: string): Promise<string | null> {
  if (!hasDatabase()) return null;
  const candidates = [
    state.selectedThreadAccountId,
    state.hoveredThreadAccountId,
    state.focusedAccountIdOfMailbox,
  ].filter((id): id is string => !!id);
  for (const accountId of new Set(candidates)) {
    if ((await getDatabase().emails.listByThread(accountId, threadId)).length > 0) return accountId;
  }
  return null;
}

const threadsFor = (state: InboxState, accountId: string) =>
  effectiveThreadingEnabled(findEntry(state.accounts, accountId)?.account, state.threadingEnabled);

export async function resolveThreadActionTargets(state: InboxState): Promise<ThreadAccountRef[]> {
  let refs: ThreadAccountRef[] = [...state.selectedThreadRefs];
  if (refs.length === 0 && state.selectedThreadId) {
    const owner = state.selectedThreadAccountId ?? (await resolveThreadOwner(state, state.selectedThreadId));
    if (owner) refs = [{ accountId: owner, threadId: state.selectedThreadId }];
  }
  return refs.filter((ref) => findEntry(state.accounts, ref.accountId) && threadsFor(state, ref.accountId));
}

export async function resolveFocusedThreadFlagTarget(state: InboxState): Promise<ThreadAccountRef | null> {
  if (state.selectedThreadId) {
    const owner = state.selectedThreadAccountId ?? (await resolveThreadOwner(state, state.selectedThreadId));
    return owner ? { accountId: owner, threadId: state.selectedThreadId } : null;
  }
  if (!state.selectedEmailId || !hasDatabase()) return null;
  const owner = await resolveEmailOwner(state, state.selectedEmailId);
  const row = owner ? await getDatabase().emails.get(owner, state.selectedEmailId) : null;
  return row ? { accountId: row.accountId, threadId: row.threadId } : null;
}

const refKey = (ref: EmailActionRef) => `${ref.accountId}\u0000${ref.emailId}`;

async function ownedRefs(state: InboxState, ids: readonly string[]): Promise<EmailActionRef[]> {
  const refs: EmailActionRef[] = [];
  for (const emailId of ids) {
    const accountId = await resolveEmailOwner(state, emailId);
    if (accountId) refs.push({ emailId, accountId });
  }
  return refs;
}

/** Selected threads expanded to their messages, plus the flat rows picked beside them. */
async function expandedThreadSelection(state: InboxState): Promise<EmailActionRef[]> {
  const expanded = await expandThreadedSelectionToRefs(state.selectedThreadRefs);
  if (expanded.length === 0) return [];
  const seen = new Set(expanded.map(refKey));
  const flat = await ownedRefs(
    state,
    state.selectedEmailIds.filter((id) => !expanded.some((ref) => ref.emailId === id)),
  );
  for (const ref of flat) {
    if (!seen.has(refKey(ref))) {
      seen.add(refKey(ref));
      expanded.push(ref);
    }
  }
  return expanded;
}

/** The messages a triage command acts on, each with its account. */
export async function selectedMessageRefs(state: InboxState): Promise<EmailActionRef[]> {
  if (state.selectedThreadRefs.length > 0) {
    const expanded = await expandedThreadSelection(state);
    if (expanded.length > 0) return expanded;
  }
  const ids = state.selectedEmailIds.length
    ? state.selectedEmailIds
    : state.selectedEmailId
      ? [state.selectedEmailId]
      : [];
  return ownedRefs(state, ids);
}

/** The focused mailbox's role, read with its owner; null for views and unknown folders. */
export async function focusedMailboxRole(state: InboxState): Promise<string | null> {
  const { focusedMailboxId: id, focusedAccountIdOfMailbox: owner } = state;
  if (!id || !owner || !hasDatabase()) return null;
  return (await getDatabase().mailboxes.get(owner, id))?.role ?? null;
}

async function moveCandidatesFor(
  accountId: string,
  mailboxIds: readonly string[],
): Promise<Pick<Mailbox, "id" | "name" | "role">[]> {
  return moveTargetCandidates(await getDatabase().mailboxes.listForAccount(accountId), mailboxIds);
}

/**
 * What a right-click or the list's actions menu acts on: the message under the
 * pointer (or the selected one) and the selection it belongs to.
 */
export async function resolveMessageContextTarget(
  state: InboxState,
  options: { ignoreHover?: boolean } = {},
): Promise<MessageContextTarget | null> {
  if (!hasDatabase()) return null;
  const hovered = options.ignoreHover ? null : state.hoveredEmailId;
  const targetId = hovered ?? state.selectedEmailId;
  if (!targetId) return null;
  const hint = hovered && state.hoveredEmailAccountId ? state.hoveredEmailAccountId : null;
  const owner = await resolveEmailOwner(state, targetId, hint);
  const row = owner ? await getDatabase().emails.get(owner, targetId) : null;
  if (!owner || !row) return null;
  const mailboxIds = await getDatabase().emailMailboxes.listMembership(owner, targetId);
  const email = { ...row, mailboxIds };
  const focusedRole = await focusedMailboxRole(state);
  const entry = findEntry(state.accounts, owner);
  const selfEmail = entry?.account.email ?? state.account?.email ?? "";
  const base = { email, focusedRole, selfEmail };

  if (state.selectedThreadRefs.length > 0) {
    const expanded = await expandedThreadSelection(state);
    if (expanded.length > 0) {
      const ids = expanded.map((ref) => ref.emailId);
      return {
        ...base,
        selectedEmailIds: ids,
        targetIds: ids,
        targetRefs: expanded,
        isMulti: expanded.length > 1,
        isMultiSelection: state.selectedThreadRefs.length > 1,
        moveTargets: await moveCandidatesFor(owner, mailboxIds),
      };
    }
  }

  const selection = state.selectedEmailIds.includes(targetId) ? [...state.selectedEmailIds] : [targetId];
  const targetIds = selection.length > 1 ? selection : [targetId];
  const targetRefs: EmailActionRef[] = [];
  let foreignOrUnresolved = false;
  for (const emailId of targetIds) {
    const accountId: string | null = emailId === targetId ? owner : await resolveEmailOwner(state, emailId);
    if (accountId) targetRefs.push({ emailId, accountId });
    if (accountId !== owner) foreignOrUnresolved = true;
  }
  return {
    ...base,
    selectedEmailIds: selection,
    targetIds,
    targetRefs,
    isMulti: targetIds.length > 1,
    isMultiSelection: targetIds.length > 1,
    // A folder of one account means nothing for another account's message.
    moveTargets: foreignOrUnresolved ? [] : await moveCandidatesFor(owner, mailboxIds),
  };
}
