import { queryByIdSlices } from "./mailRows";
import type { MutationTx, SqlParam } from "./mutationStore";

/**
 * Folder counts move by what a change did to its messages: the folder's
 * rows in the store hold only a window, so they cannot be recounted. The
 * difference is measured before and after the write, which makes the same
 * helper right for a change and for its undo, whatever ran in between.
 */

export type CountState = Map<string, { mailboxIds: ReadonlySet<string>; unread: boolean; snoozed: boolean }>;

export async function measureCounts(
  tx: MutationTx,
  accountId: string,
  emailIds: Iterable<string>,
): Promise<CountState> {
  const state: CountState = new Map();
  const rows = await queryByIdSlices<{
    id: string;
    unread: number;
    snoozed: number;
    mailbox_id: string | null;
  }>(
    tx,
    `SELECT e.id, (e.is_read = 0 AND e.snoozed_until IS NULL) AS unread,
            (e.snoozed_until IS NOT NULL) AS snoozed, m.mailbox_id
     FROM emails e LEFT JOIN email_mailboxes m ON m.account_id = e.account_id AND m.email_id = e.id
     WHERE e.account_id = ? AND e.id IN (`,
    [accountId],
    [...new Set(emailIds)],
  );
  for (const row of rows) {
    const entry = state.get(row.id) ?? {
      mailboxIds: new Set<string>(),
      unread: Number(row.unread) === 1,
      snoozed: Number(row.snoozed) === 1,
    };
    if (row.mailbox_id !== null) (entry.mailboxIds as Set<string>).add(row.mailbox_id);
    state.set(row.id, entry);
  }
  return state;
}

/**
 * Moves the unread counts of the folders holding the messages of `before`
 * (their ids, read flags and snoozes as they were) by what setting
 * their read flag to `isRead` does, and answers the folders it moved: a
 * message changes its folders' unread counts only when its flag flips and
 * it is not snoozed (a snoozed message is never counted unread). The counts
 * move inside the store in one statement, so nothing is read back to the
 * page but the folders' ids. The cross join keeps the messages as the outer
 * loop: left to the planner, it walks every membership of the account.
 */
export async function shiftUnreadForReadFlag(
  tx: MutationTx,
  accountId: string,
  before: { sql: string; params: readonly SqlParam[] },
  isRead: boolean,
): Promise<string[]> {
  const moved = await tx.query<{ id: string }>(
    `UPDATE mailboxes SET unread_count = MAX(unread_count + ? * flipped.n, 0)
     FROM (SELECT m.mailbox_id, COUNT(*) AS n
           FROM (${before.sql}) e CROSS JOIN email_mailboxes m ON m.account_id = e.account_id AND m.email_id = e.id
           WHERE e.account_id = ? AND e.snoozed_until IS NULL AND e.is_read = ?
           GROUP BY m.mailbox_id) AS flipped
     WHERE mailboxes.account_id = ? AND mailboxes.id = flipped.mailbox_id
     RETURNING mailboxes.id`,
    [isRead ? -1 : 1, ...before.params, accountId, isRead ? 0 : 1, accountId],
  );
  const ids = moved.map((row) => row.id);
  if (ids.length > 0) tx.batch.emit({ kind: "mailboxes", accountId, ids });
  return ids;
}

/** Applies the count difference between two measurements; answers the folders it moved. */
export async function shiftCountsBetween(
  tx: MutationTx,
  accountId: string,
  before: CountState,
  after: CountState,
): Promise<string[]> {
  const shifts = new Map<string, { unread: number; total: number }>();
  const add = (mailboxId: string, unread: number, total: number) => {
    const shift = shifts.get(mailboxId) ?? { unread: 0, total: 0 };
    shift.unread += unread;
    shift.total += total;
    shifts.set(mailboxId, shift);
  };
  for (const id of new Set([...before.keys(), ...after.keys()])) {
    const was = before.get(id);
    const now = after.get(id);
    for (const mailboxId of was?.mailboxIds ?? []) add(mailboxId, was?.unread ? -1 : 0, -1);
    for (const mailboxId of now?.mailboxIds ?? []) add(mailboxId, now?.unread ? 1 : 0, 1);
  }
  const moved: string[] = [];
  for (const [mailboxId, { unread, total }] of shifts) {
    if (unread === 0 && total === 0) continue;
    await tx.exec(
      `UPDATE mailboxes SET unread_count = MAX(unread_count + ?, 0), total_count = MAX(total_count + ?, 0)
       WHERE account_id = ? AND id = ?`,
      [unread, total, accountId, mailboxId],
    );
    moved.push(mailboxId);
  }
  if (moved.length > 0) tx.batch.emit({ kind: "mailboxes", accountId, ids: moved });
  return moved;
}

/** Measures, runs the write, and moves the counts by what it did. */
export async function withCountShift<T>(
  tx: MutationTx,
  accountId: string,
  emailIds: Iterable<string>,
  write: () => Promise<T>,
): Promise<T> {
  const ids = [...emailIds];
  const before = await measureCounts(tx, accountId, ids);
  const result = await write();
  await shiftCountsBetween(tx, accountId, before, await measureCounts(tx, accountId, ids));
  return result;
}
