import { chunked, placeholders } from "../../utils/sqlLists";
import { invalidateMailboxes, patchEmails } from "./cachePrediction";
import { measureCounts, shiftCountsBetween } from "./folderCounts";
import type { MarkReadBulkIntent, MarkReadIntent, SetStarredIntent } from "./intents";
import {
  ID_CHUNK,
  emailSnapshot,
  plural,
  readEmailRowOrThrow,
  readEmailRows,
  shortId,
  stampLatch,
} from "./mailRows";
import type { Mutation } from "./mutation";
import type { MutationTx, RowSnapshot } from "./mutationStore";
import { enqueuePendingOp } from "./remoteWork";

/**
 * Sets `is_read` on the stored rows, latches them and moves their folders'
 * unread counts. A missing row throws when `owner` names a single-message
 * change, and is skipped in a bulk one. The rows and their counts are read
 * together and written a slice of ids per statement, so a bulk change of
 * any size waits on the host a fixed number of times and no statement
 * holds the store long.
 */
async function writeReadFlag(
  tx: MutationTx,
  accountId: string,
  emailIds: readonly string[],
  isRead: boolean,
  journalId: string,
  owner: string | null,
): Promise<RowSnapshot[]> {
  const unique = [...new Set(emailIds)];
  const [rows, before] = await Promise.all([
    readEmailRows(tx, accountId, unique),
    measureCounts(tx, accountId, unique),
  ]);
  const missing = unique.find((id) => !rows.has(id));
  if (owner && missing !== undefined)
    throw new Error(`${owner}: email ${missing} not found for account ${accountId}`);
  const found = unique.filter((id) => rows.has(id));
  for (const chunk of chunked(found, ID_CHUNK)) {
    await tx.exec(
      `UPDATE emails SET is_read = ?, local_intent_id = ? WHERE account_id = ? AND id IN (${placeholders(chunk.length)})`,
      [isRead ? 1 : 0, journalId, accountId, ...chunk],
    );
  }
  await shiftCountsBetween(tx, accountId, before, await measureCounts(tx, accountId, found));
  return found.map((id) => emailSnapshot(accountId, id, rows.get(id) ?? null));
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
  async applyLocal(intent, tx, { journalId }) {
    const rowSnapshots = await writeReadFlag(
      tx,
      intent.accountId,
      [intent.emailId],
      intent.isRead,
      journalId,
      "MarkReadMutation",
    );
    return { rowSnapshots };
  },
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
  async applyLocal(intent, tx, { journalId }) {
    const rowSnapshots = await writeReadFlag(
      tx,
      intent.accountId,
      intent.emailIds,
      intent.isRead,
      journalId,
      null,
    );
    return { rowSnapshots };
  },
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
