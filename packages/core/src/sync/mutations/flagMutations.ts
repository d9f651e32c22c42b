import { chunked, placeholders } from "../../utils/sqlLists";
import { invalidateMailboxes, patchEmails } from "./cachePrediction";
import { shiftUnreadForReadFlag } from "./folderCounts";
import type { MarkReadBulkIntent, MarkReadIntent, SetStarredIntent } from "./intents";
import { ID_CHUNK, emailSnapshot, plural, readEmailRowOrThrow, shortId, stampLatch } from "./mailRows";
import type { ApplyContext, Mutation } from "./mutation";
import type { MutationTx, UndoSnapshot } from "./mutationStore";
import { enqueuePendingOp } from "./remoteWork";

/**
 * Sets `is_read` on the stored rows, latches them and moves their folders'
 * unread counts. A missing row throws when `owner` names a single-message
 * change, and is skipped in a bulk one. Every statement is sent before any
 * answer is awaited, a slice of ids per statement: each message's flag and
 * latch for the undo entry are held inside the store, and the counts move by
 * those held rows, so a bulk change of any size waits on the host once and
 * reads back nothing but the folders it moved.
 */
async function writeReadFlag(
  tx: MutationTx,
  ctx: ApplyContext,
  accountId: string,
  emailIds: readonly string[],
  isRead: boolean,
  owner: string | null,
): Promise<UndoSnapshot> {
  const unique = [...new Set(emailIds)];
  await ctx.db.mutationJournal.holdReadFlagsIn(tx, ctx.journalId, accountId, unique);
  // Both read the held rows: sent after they are held and before the flag is written.
  const held = ctx.db.mutationJournal.heldReadFlags(ctx.journalId);
  const stored = owner ? tx.query<{ id: string }>(`SELECT id FROM (${held.sql})`, held.params) : null;
  const shifted = shiftUnreadForReadFlag(tx, accountId, held, isRead);
  for (const chunk of chunked(unique, ID_CHUNK)) {
    await tx.exec(
      `UPDATE emails SET is_read = ?, local_intent_id = ? WHERE account_id = ? AND id IN (${placeholders(chunk.length)})`,
      [isRead ? 1 : 0, ctx.journalId, accountId, ...chunk],
    );
  }
  const [found] = await Promise.all([stored, shifted]);
  if (owner && found) {
    const present = new Set(found.map((row) => row.id));
    const missing = unique.find((id) => !present.has(id));
    if (missing !== undefined)
      throw new Error(`${owner}: email ${missing} not found for account ${accountId}`);
  }
  return { rowSnapshots: [], rowsHeldInStore: true };
}

function predictRead(
  qc: Parameters<Mutation<MarkReadIntent>["predictCache"]>[1],
  accountId: string,
  ids: string[],
  isRead: boolean,
) {
  patchEmails(qc, accountId, ids, { isRead });
  invalidateMailboxes(qc, accountId);
}

export const MarkReadMutation: Mutation<MarkReadIntent> = {
  kind: "mark_read",
  describe: (intent) => `Mark email ${shortId(intent.emailId)} ${intent.isRead ? "read" : "unread"}`,
  predictCache: (intent, qc) => predictRead(qc, intent.accountId, [intent.emailId], intent.isRead),
  applyLocal: (intent, tx, ctx) =>
    writeReadFlag(tx, ctx, intent.accountId, [intent.emailId], intent.isRead, "MarkReadMutation"),
  enqueueRemote: (intent, tx, { db }) =>
    enqueuePendingOp(tx, db, intent.accountId, {
      op: "mark_read",
      payload: { emailIds: [intent.emailId], read: intent.isRead },
    }),
};

export const MarkReadBulkMutation: Mutation<MarkReadBulkIntent> = {
  kind: "mark_read",
  describe: (intent) =>
    `Mark ${intent.emailIds.length} ${plural(intent.emailIds.length)} ${intent.isRead ? "read" : "unread"}`,
  predictCache: (intent, qc) => predictRead(qc, intent.accountId, intent.emailIds, intent.isRead),
  applyLocal: (intent, tx, ctx) =>
    writeReadFlag(tx, ctx, intent.accountId, intent.emailIds, intent.isRead, null),
  enqueueRemote: (intent, tx, { db }) =>
    enqueuePendingOp(tx, db, intent.accountId, {
      op: "mark_read",
      payload: { emailIds: [...intent.emailIds], read: intent.isRead },
    }),
};

export const SetStarredMutation: Mutation<SetStarredIntent> = {
  kind: "set_starred",
  describe: (intent) => `${intent.isStarred ? "Star" : "Unstar"} email ${shortId(intent.emailId)}`,
  predictCache: (intent, qc) =>
    patchEmails(qc, intent.accountId, [intent.emailId], { isStarred: intent.isStarred }),
  async applyLocal(intent, tx, { journalId }) {
    const { accountId, emailId } = intent;
    const row = await readEmailRowOrThrow(tx, "SetStarredMutation", accountId, emailId);
    await tx.exec("UPDATE emails SET is_starred = ? WHERE account_id = ? AND id = ?", [
      intent.isStarred ? 1 : 0,
      accountId,
      emailId,
    ]);
    await stampLatch(tx, accountId, emailId, journalId);
    return { rowSnapshots: [emailSnapshot(accountId, emailId, row)] };
  },
  enqueueRemote: (intent, tx, { db }) =>
    enqueuePendingOp(tx, db, intent.accountId, {
      op: "set_starred",
      payload: { emailIds: [intent.emailId], starred: intent.isStarred },
    }),
};
