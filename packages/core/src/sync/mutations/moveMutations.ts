import { insertIntoLists, invalidateMailboxes, removeFromLists } from "./cachePrediction";
import { measureCounts, shiftCountsBetween } from "./folderCounts";
import type { ArchiveIntent, MoveEmailIntent, TrashIntent } from "./intents";
import {
  addMembership,
  emailSnapshot,
  membershipSnapshot,
  readEmailRowOrThrow,
  readMemberships,
  removeMembership,
  shortId,
  stampLatch,
} from "./mailRows";
import type { Mutation } from "./mutation";
import type { MutationTx, RowSnapshot } from "./mutationStore";
import type { QueryCache } from "./queryCache";
import { enqueuePendingOp } from "./remoteWork";

interface FolderMove {
  accountId: string;
  emailId: string;
  from: readonly string[];
  /** Null when the provider archives without a target folder. */
  to: string | null;
}

/** Leaves the source folders, enters the target, latches the row; the snapshot lists children before the row. */
async function moveBetweenFolders(
  tx: MutationTx,
  owner: string,
  move: FolderMove,
  journalId: string,
  now: number,
): Promise<RowSnapshot[]> {
  const { accountId, emailId, to } = move;
  // The row, its folders and its counts in one wait.
  const [row, memberships, before] = await Promise.all([
    readEmailRowOrThrow(tx, owner, accountId, emailId),
    readMemberships(tx, accountId, emailId),
    measureCounts(tx, accountId, [emailId]),
  ]);
  const current = new Set(memberships);
  const leaving = move.from.filter((id) => id !== to && current.has(id));
  const entering = to !== null && !current.has(to);
  const snapshots: RowSnapshot[] = [];
  for (const mailboxId of leaving) {
    await removeMembership(tx, accountId, emailId, mailboxId);
    snapshots.push(membershipSnapshot(accountId, emailId, mailboxId, true));
  }
  if (to !== null && entering) {
    await addMembership(tx, accountId, emailId, to, now);
    snapshots.push(membershipSnapshot(accountId, emailId, to, false));
  }
  await stampLatch(tx, accountId, emailId, journalId);
  await shiftCountsBetween(tx, accountId, before, await measureCounts(tx, accountId, [emailId]));
  snapshots.push(emailSnapshot(accountId, emailId, row));
  return snapshots;
}

function predictMove(qc: QueryCache, move: FolderMove): void {
  const leaving = move.from.filter((id) => id !== move.to);
  removeFromLists(qc, move.accountId, leaving, [move.emailId]);
  if (move.to !== null) insertIntoLists(qc, move.accountId, move.to, move.emailId);
  invalidateMailboxes(qc, move.accountId);
}

const moveOf = (intent: MoveEmailIntent): FolderMove => ({
  accountId: intent.accountId,
  emailId: intent.emailId,
  from: intent.fromMailboxIds,
  to: intent.toMailboxId,
});
const archiveOf = (intent: ArchiveIntent): FolderMove => ({
  accountId: intent.accountId,
  emailId: intent.emailId,
  from: intent.fromMailboxIds,
  to: intent.toArchiveMailboxId,
});
const trashOf = (intent: TrashIntent): FolderMove => ({
  accountId: intent.accountId,
  emailId: intent.emailId,
  from: intent.fromMailboxIds,
  to: intent.trashMailboxId,
});

export const MoveEmailMutation: Mutation<MoveEmailIntent> = {
  kind: "move_to_mailbox",
  describe: (intent) => `Move email ${shortId(intent.emailId)} to ${intent.toMailboxId}`,
  predictCache: (intent, qc) => predictMove(qc, moveOf(intent)),
  async applyLocal(intent, tx, { journalId, now }) {
    return {
      rowSnapshots: await moveBetweenFolders(tx, "MoveEmailMutation", moveOf(intent), journalId, now),
    };
  },
  enqueueRemote: (intent, tx, { db }) =>
    enqueuePendingOp(tx, db, intent.accountId, {
      op: "move_to_mailbox",
      payload: {
        emailIds: [intent.emailId],
        mailboxId: intent.toMailboxId,
        sourceMailboxIds: [...intent.fromMailboxIds],
      },
    }),
  recentMembershipMoveIds: (intent) => [intent.emailId],
};

export const ArchiveMutation: Mutation<ArchiveIntent> = {
  kind: "archive",
  describe: (intent) => `Archive email ${shortId(intent.emailId)}`,
  predictCache: (intent, qc) => predictMove(qc, archiveOf(intent)),
  async applyLocal(intent, tx, { journalId, now }) {
    return {
      rowSnapshots: await moveBetweenFolders(tx, "ArchiveMutation", archiveOf(intent), journalId, now),
    };
  },
  enqueueRemote: (intent, tx, { db }) =>
    enqueuePendingOp(tx, db, intent.accountId, { op: "archive", payload: { emailIds: [intent.emailId] } }),
  recentMembershipMoveIds: (intent) => [intent.emailId],
};

export const TrashMutation: Mutation<TrashIntent> = {
  kind: "trash",
  describe: (intent) => `Trash email ${shortId(intent.emailId)}`,
  predictCache: (intent, qc) => predictMove(qc, trashOf(intent)),
  async applyLocal(intent, tx, { journalId, now }) {
    return { rowSnapshots: await moveBetweenFolders(tx, "TrashMutation", trashOf(intent), journalId, now) };
  },
  enqueueRemote: (intent, tx, { db }) =>
    enqueuePendingOp(tx, db, intent.accountId, { op: "trash", payload: { emailIds: [intent.emailId] } }),
  recentMembershipMoveIds: (intent) => [intent.emailId],
};
