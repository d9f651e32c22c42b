import { providerCanPurge } from "@corvanta/core/mail/providers";
import {
  runArchiveEmail,
  runMarkRead,
  runMoveEmail,
  runPermanentlyDeleteEmail,
  runSetStarred,
  runTrashEmail,
} from "@corvanta/core/sync/mutations/entryPoints";
import type { MoveEmailIntent } from "@corvanta/core/sync/mutations/intents";
import type { MutationIntent } from "@corvanta/core/sync/mutations/mutation";
import { inThreadFlagTurn, markLocalThreadFlagWrite } from "@corvanta/core/sync/localFlagWrites";
import { hasMutationRunner } from "@corvanta/core/sync/mutations/runnerRegistry";
import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { runSnooze } from "../../../sync/snooze";
import { findEntry } from "../accountRegistryModel";
import type { RecentMoveTarget } from "../accountPrefsSlice";
import type { InboxState } from "../inboxState";
import { neighbour } from "../inboxNeighbours";
import {
  activePaneAfterRemovingEmails,
  inferThreadAccountId,
  resolveThreadFlagTarget,
  selectionStateAfterRemovingEmails,
  type ThreadFlagTarget,
} from "../selectionModel";
import type { InboxSliceCreator } from "../sliceTypes";
import { collectThreadRowsFromDb } from "../threadRows";
import { type BulkDeleteProgress, permanentlyDeleteAllInMailbox } from "./bulkDelete";
import { resolveEmailOwner } from "./emailOwner";
import { selectionAfterRemoval } from "./selectionAfterRemoval";
import { buildDeleteIntent, buildRemovalIntent, type RemovalKind } from "./triageIntents";

export const RECENT_MOVE_TARGETS_MAX = 5;

export type EmailTarget = string | { emailId: string; accountId: string };

export interface TriageSlice {
  bulkDeleteProgress: BulkDeleteProgress | null;
  markEmailRead(id: string, read: boolean, accountIdHint?: string | null): Promise<void>;
  toggleEmailStarred(id: string, accountIdHint?: string | null): Promise<void>;
  archiveEmail(id: string, accountIdHint?: string | null): Promise<void>;
  trashEmail(id: string, accountIdHint?: string | null): Promise<void>;
  spamEmail(id: string, accountIdHint?: string | null): Promise<void>;
  notSpamEmail(id: string, accountIdHint?: string | null): Promise<void>;
  moveEmailToMailbox(id: string, mailboxId: string, accountIdHint?: string | null): Promise<void>;
  moveToLastTarget(ids?: readonly EmailTarget[]): Promise<boolean>;
  permanentlyDeleteEmail(id: string, accountIdHint?: string | null): Promise<void>;
  permanentlyDeleteAllInMailbox(accountId: string, mailboxId: string): Promise<{ count: number }>;
  snoozeEmails(ids: readonly string[], wakeAt: Date | null, accountIdHint?: string | null): Promise<void>;
  flagReplyLater(threads: readonly ThreadFlagTarget[]): Promise<void>;
  clearReplyLater(threads: readonly ThreadFlagTarget[]): Promise<void>;
  flagPinned(threads: readonly ThreadFlagTarget[]): Promise<void>;
  clearPinned(threads: readonly ThreadFlagTarget[]): Promise<void>;
  markThreadRead(threadId: string, isRead: boolean, accountId?: string | null): Promise<void>;
  archiveThread(threadId: string, accountId?: string | null): Promise<void>;
  trashThread(threadId: string, accountId?: string | null): Promise<void>;
  spamThread(threadId: string, accountId?: string | null): Promise<void>;
  notSpamThread(threadId: string, accountId?: string | null): Promise<void>;
  moveThread(threadId: string, mailboxId: string, accountId?: string | null): Promise<void>;
  starThread(threadId: string, isStarred: boolean, accountId?: string | null): Promise<void>;
}

interface RemovalIntent extends MutationIntent {
  emailId: string;
}

/** The move targets after an explicit move to `mailboxId`: newest first, one entry per folder, at most five. */
export function recordedMoveTargets(
  previous: readonly RecentMoveTarget[],
  mailboxId: string,
  nowMs: number,
): RecentMoveTarget[] {
  return [{ mailboxId, at: nowMs }, ...previous.filter((t) => t.mailboxId !== mailboxId)].slice(
    0,
    RECENT_MOVE_TARGETS_MAX,
  );
}

const logFailure = (what: string) => (error: unknown) => console.warn(`[inboxStore] ${what} failed:`, error);

export const createTriageSlice: InboxSliceCreator<TriageSlice> = (set, get) => {
  const store = { getState: get, setState: (partial: Partial<InboxState>) => set(partial) };

  const dismissNotification = (accountId: string, emailId: string) => {
    const cancel = neighbour("cancelMailNotification");
    if (!cancel) return;
    Promise.resolve()
      .then(() => cancel(accountId, emailId))
      .catch(logFailure("withdrawing the notification"));
  };

  function runRemoval(kind: RemovalKind, intent: RemovalIntent): Promise<unknown> {
    switch (kind) {
      case "archive":
        return runArchiveEmail(intent as Parameters<typeof runArchiveEmail>[0]);
      case "trash":
        return runTrashEmail(intent as Parameters<typeof runTrashEmail>[0]);
      default:
        return runMoveEmail(intent as MoveEmailIntent);
    }
  }

  const recordMoveTarget = (mailboxId: string) =>
    set({
      lastMoveTargetMailboxId: mailboxId,
      recentMoveTargets: recordedMoveTargets(get().recentMoveTargets, mailboxId, Date.now()),
    });

  /** Moves the selection off the removed messages and hides them, in one update. */
  async function applyRemoval(accountId: string, ids: readonly string[]): Promise<void> {
    set(await selectionAfterRemoval(get(), accountId, ids));
  }

  /** Intents for each message, then the bookkeeping once, then the mutations in order. */
  async function removeMany(
    kind: RemovalKind,
    items: readonly { emailId: string; accountId: string | null | undefined }[],
    target?: string,
  ): Promise<void> {
    const intents: RemovalIntent[] = [];
    for (const item of items) {
      const intent = await buildRemovalIntent(get(), kind, item.emailId, item.accountId, target);
      if (intent) intents.push(intent);
    }
    const first = intents[0];
    if (!first) return;
    for (const intent of intents) dismissNotification(intent.accountId, intent.emailId);
    await applyRemoval(
      first.accountId,
      intents.map((intent) => intent.emailId),
    );
    for (const intent of intents) await runRemoval(kind, intent).catch(logFailure(kind));
  }

  async function threadMembers(threadId: string, accountId?: string | null): Promise<EmailRow[]> {
    const owner = inferThreadAccountId(get(), threadId, accountId);
    if (!owner) return [];
    return collectThreadRowsFromDb(threadId, owner).catch(() => []);
  }

  async function removeThread(
    kind: RemovalKind,
    threadId: string,
    accountId?: string | null,
    target?: string,
  ) {
    const members = await threadMembers(threadId, accountId);
    await removeMany(
      kind,
      members.map((row) => ({ emailId: row.id, accountId: row.accountId })),
      target,
    );
  }

  async function setThreadFlag(
    threads: readonly ThreadFlagTarget[],
    flag: "replyLater" | "pinned",
    value: boolean,
  ) {
    if (threads.length === 0 || !hasDatabase()) return;
    const db = getDatabase();
    const pairs = new Map<string, { accountId: string; threadId: string }>();
    for (const target of threads) {
      const ref = resolveThreadFlagTarget(get(), target);
      if (ref) pairs.set(JSON.stringify([ref.accountId, ref.threadId]), ref);
    }
    const membersByPair = new Map<string, EmailRow[]>();
    const seen = new Set<string>();
    for (const [key, ref] of pairs) {
      let rows: EmailRow[] = [];
      try {
        rows = await db.emails.listByThreadIds({ accountId: ref.accountId, threadIds: [ref.threadId] });
      } catch (error) {
        logFailure(`reading thread ${ref.threadId}`)(error);
      }
      const unique = rows.filter((row) => {
        const rowKey = JSON.stringify([row.accountId, row.id]);
        if (seen.has(rowKey)) return false;
        seen.add(rowKey);
        return true;
      });
      membersByPair.set(key, unique);
    }
    if (seen.size === 0) return;
    // A thread's messages in one write: each write's change event re-runs every read of messages.
    const write = async (accountId: string, rows: readonly EmailRow[], to: boolean) => {
      for (const row of rows) markLocalThreadFlagWrite(row.accountId, row.id);
      await db.emails
        .updateFlagsOfMany(
          accountId,
          rows.map((row) => row.id),
          { [flag]: to },
        )
        .catch(logFailure("writing a thread flag"));
    };
    const op = flag === "replyLater" ? "set_reply_later" : "set_pinned";
    for (const [key, ref] of pairs) {
      const rows = membersByPair.get(key) ?? [];
      // In the messages' turn: a sync committing meanwhile would put back the flags it read before.
      await inThreadFlagTurn(
        ref.accountId,
        rows.map((row) => row.id),
        async () => {
          await write(ref.accountId, rows, value);
          try {
            await db.pendingActions.enqueue({
              accountId: ref.accountId,
              op,
              payload: { threadId: ref.threadId, value },
            });
          } catch (error) {
            logFailure(`queueing ${op}`)(error);
            await write(ref.accountId, rows, !value);
          }
        },
      );
    }
  }

  return {
    bulkDeleteProgress: null,

    markEmailRead: async (id, read, accountIdHint) => {
      const accountId = await resolveEmailOwner(get(), id, accountIdHint);
      if (!accountId || !hasMutationRunner()) return;
      if (read) dismissNotification(accountId, id);
      await runMarkRead({ accountId, emailId: id, isRead: read }).catch(logFailure("marking read"));
    },

    toggleEmailStarred: async (id, accountIdHint) => {
      if (!hasDatabase()) return;
      const accountId = await resolveEmailOwner(get(), id, accountIdHint);
      if (!accountId || !hasMutationRunner()) return;
      const row = await getDatabase().emails.get(accountId, id);
      if (!row) return;
      await runSetStarred({ accountId, emailId: id, isStarred: !row.isStarred }).catch(
        logFailure("starring"),
      );
    },

    archiveEmail: (id, hint) => removeMany("archive", [{ emailId: id, accountId: hint }]),
    trashEmail: (id, hint) => removeMany("trash", [{ emailId: id, accountId: hint }]),
    spamEmail: (id, hint) => removeMany("spam", [{ emailId: id, accountId: hint }]),
    notSpamEmail: (id, hint) => removeMany("notSpam", [{ emailId: id, accountId: hint }]),

    moveEmailToMailbox: async (id, mailboxId, hint) => {
      await removeMany("move", [{ emailId: id, accountId: hint }], mailboxId);
      recordMoveTarget(mailboxId);
    },

    moveToLastTarget: async (ids) => {
      const target = get().lastMoveTargetMailboxId;
      if (!target) return false;
      const { selectedEmailIds, selectedEmailId } = get();
      const items: EmailTarget[] =
        ids && ids.length > 0
          ? [...ids]
          : selectedEmailIds.length > 0
            ? [...selectedEmailIds]
            : selectedEmailId
              ? [selectedEmailId]
              : [];
      if (items.length === 0) return false;
      for (const item of items) {
        if (typeof item === "string") await get().moveEmailToMailbox(item, target);
        else await get().moveEmailToMailbox(item.emailId, target, item.accountId);
      }
      return true;
    },

    permanentlyDeleteEmail: async (id, hint) => {
      const intent = await buildDeleteIntent(get(), id, hint);
      if (!intent) return;
      const provider = findEntry(get().accounts, intent.accountId)?.account.provider;
      // A provider that cannot destroy messages would bring it back on the next sync.
      if (provider !== undefined && !providerCanPurge(provider)) {
        await get().trashEmail(id, intent.accountId);
        return;
      }
      if (hasMutationRunner()) {
        await applyRemoval(intent.accountId, [id]);
        await runPermanentlyDeleteEmail(intent).catch(logFailure("permanent delete"));
        return;
      }
      if (!hasDatabase()) return;
      const db = getDatabase();
      try {
        await db.pendingActions.enqueue({
          accountId: intent.accountId,
          op: "permanent_delete",
          payload: { emailIds: [id] },
        });
      } catch (error) {
        logFailure("queueing a permanent delete")(error);
        return;
      }
      try {
        const mailboxIds = await db.emailMailboxes.listMembership(intent.accountId, id);
        await db.emails.addDeleteTombstones(intent.accountId, [id]);
        await db.emails.deleteMany(intent.accountId, [id]);
        await db.mailboxes.recomputeCounts(intent.accountId, mailboxIds);
      } catch (error) {
        logFailure("deleting the local row")(error);
      }
    },

    permanentlyDeleteAllInMailbox: (accountId, mailboxId) =>
      permanentlyDeleteAllInMailbox(store, accountId, mailboxId),

    snoozeEmails: async (ids, wakeAt, hint) => {
      if (ids.length === 0 || !hasDatabase()) return;
      const accountByEmailId = new Map<string, string>();
      for (const id of ids) {
        const owner = await resolveEmailOwner(get(), id, hint);
        if (owner) accountByEmailId.set(id, owner);
      }
      if (accountByEmailId.size === 0) return;
      const result = await runSnooze({
        emailIds: [...accountByEmailId.keys()],
        wakeAtMs: wakeAt === null ? null : wakeAt.getTime(),
        accountByEmailId,
      }).catch((error: unknown) => {
        logFailure("snoozing")(error);
        return null;
      });
      // Waking leaves the selection alone; a snoozed message leaves the view.
      if (wakeAt === null || !result || result.appliedIds.length === 0) return;
      const state = get();
      const next = selectionStateAfterRemovingEmails(state, result.appliedIds);
      const pane = activePaneAfterRemovingEmails(state, result.appliedIds);
      const changed =
        next.selectedEmailId !== state.selectedEmailId ||
        next.selectedThreadId !== state.selectedThreadId ||
        next.selectedEmailIds.length !== state.selectedEmailIds.length ||
        next.selectedThreadRefs.length !== state.selectedThreadRefs.length ||
        pane !== state.activePane;
      if (changed) set({ ...next, activePane: pane });
    },

    flagReplyLater: (threads) => setThreadFlag(threads, "replyLater", true),
    clearReplyLater: (threads) => setThreadFlag(threads, "replyLater", false),
    flagPinned: (threads) => setThreadFlag(threads, "pinned", true),
    clearPinned: (threads) => setThreadFlag(threads, "pinned", false),

    markThreadRead: async (threadId, isRead, accountId) => {
      const members = await threadMembers(threadId, accountId);
      await Promise.all(
        members
          .filter((row) => row.isRead !== isRead)
          .map((row) => get().markEmailRead(row.id, isRead, row.accountId)),
      );
    },

    starThread: async (threadId, isStarred, accountId) => {
      const members = await threadMembers(threadId, accountId);
      if (!hasMutationRunner()) return;
      for (const row of members) {
        if (row.isStarred === isStarred) continue;
        await runSetStarred({ accountId: row.accountId, emailId: row.id, isStarred }).catch(
          logFailure("starring"),
        );
      }
    },

    archiveThread: (threadId, accountId) => removeThread("archive", threadId, accountId),
    trashThread: (threadId, accountId) => removeThread("trash", threadId, accountId),
    spamThread: (threadId, accountId) => removeThread("spam", threadId, accountId),
    notSpamThread: (threadId, accountId) => removeThread("notSpam", threadId, accountId),
    moveThread: async (threadId, mailboxId, accountId) => {
      await removeThread("move", threadId, accountId, mailboxId);
      recordMoveTarget(mailboxId);
    },
  };
};
