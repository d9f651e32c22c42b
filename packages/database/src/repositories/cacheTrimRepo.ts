import type { TrimCursor } from "@corvanta/core/sync/blobs/janitor";

import { chunked, placeholders } from "./sqlLists";
import { type StoreContext, writeTransaction } from "./storeTx";

/** Messages the user marked to keep, and snoozed ones, whose snooze lives only on this device. */
const KEPT = "e.pinned = 0 AND e.reply_later = 0 AND e.is_starred = 0 AND e.snoozed_until IS NULL";
const BODY_BATCH = 500;

export interface TrimPage {
  ids: string[];
  /** The last message the page passed, taken or spared; the next page starts after it. */
  next: TrimCursor | null;
}

/** The reads and deletes that keep the local cache bounded. */
export class CacheTrimRepo {
  constructor(private readonly store: StoreContext) {}

  /** Every message named by a live queued action of the account; unparsable payloads are skipped. */
  async protectedEmailIds(accountId: string): Promise<Set<string>> {
    const rows = await this.store.driver.query<{ payload_json: string }>(
      "SELECT payload_json FROM pending_actions WHERE account_id = ? AND status IN ('pending', 'in_flight', 'blocked')",
      [accountId],
    );
    const ids = new Set<string>();
    for (const row of rows) {
      try {
        const payload = JSON.parse(row.payload_json) as { emailIds?: unknown };
        if (Array.isArray(payload.emailIds)) {
          for (const id of payload.emailIds) if (typeof id === "string") ids.add(id);
        }
      } catch {
        // An unreadable payload protects nothing.
      }
    }
    return ids;
  }

  /** Each folder with a role and how many messages it holds. */
  async roleFolderSizes(accountId: string): Promise<{ mailboxId: string; count: number }[]> {
    const rows = await this.store.driver.query<{ id: string; n: number }>(
      `SELECT b.id, (SELECT COUNT(*) FROM email_mailboxes m WHERE m.account_id = b.account_id AND m.mailbox_id = b.id) AS n
       FROM mailboxes b WHERE b.account_id = ? AND b.role IS NOT NULL ORDER BY b.id`,
      [accountId],
    );
    return rows.map((row) => ({ mailboxId: row.id, count: Number(row.n) }));
  }

  /**
   * Up to `limit` of the oldest messages that may go, of one folder or of the
   * whole account, received after `after` (from the start when null), and the
   * position the next page starts after. Protected ids are skipped, not
   * counted, so a page is short only at the end of the folder or account.
   */
  async oldestTrimmablePage(
    accountId: string,
    mailboxId: string | null,
    limit: number,
    spared: ReadonlySet<string>,
    after: TrimCursor | null,
  ): Promise<TrimPage> {
    const ids: string[] = [];
    let cursor = after;
    if (limit <= 0) return { ids, next: cursor };
    const inFolder =
      mailboxId === null
        ? ""
        : "AND EXISTS (SELECT 1 FROM email_mailboxes m WHERE m.account_id = e.account_id AND m.email_id = e.id AND m.mailbox_id = ?)";
    for (;;) {
      const rows = await this.store.driver.query<{ id: string; received_at: number }>(
        `SELECT e.id, e.received_at FROM emails e WHERE e.account_id = ? AND ${KEPT} ${inFolder}
           ${cursor === null ? "" : "AND (e.received_at, e.id) > (?, ?)"}
         ORDER BY e.received_at ASC, e.id ASC LIMIT ?`,
        [
          accountId,
          ...(mailboxId === null ? [] : [mailboxId]),
          ...(cursor === null ? [] : [cursor.receivedAt, cursor.id]),
          limit,
        ],
      );
      for (const row of rows) {
        if (ids.length === limit) return { ids, next: cursor };
        cursor = { receivedAt: Number(row.received_at), id: row.id };
        if (!spared.has(row.id)) ids.push(row.id);
      }
      if (ids.length === limit || rows.length < limit) return { ids, next: cursor };
    }
  }

  /**
   * Drops stored bodies of messages received before the cut-off, oldest
   * first, in batches of 500; the envelopes stay. Answers how many.
   */
  async pruneBodiesBefore(accountId: string, cutoffMs: number): Promise<number> {
    let pruned = 0;
    for (;;) {
      const rows = await this.store.driver.query<{ id: string }>(
        `SELECT e.id FROM emails e
         WHERE e.account_id = ? AND e.received_at < ?
           AND EXISTS (SELECT 1 FROM email_bodies b WHERE b.account_id = e.account_id AND b.email_id = e.id)
         ORDER BY e.received_at ASC, e.id ASC LIMIT ?`,
        [accountId, cutoffMs, BODY_BATCH],
      );
      const ids = rows.map((row) => row.id);
      if (ids.length > 0) {
        await writeTransaction(this.store, async (tx) => {
          for (const chunk of chunked(ids, BODY_BATCH)) {
            const marks = placeholders(chunk.length);
            await tx.exec(`DELETE FROM email_bodies WHERE account_id = ? AND email_id IN (${marks})`, [
              accountId,
              ...chunk,
            ]);
            await tx.exec(`UPDATE emails SET body_hydrated = 0 WHERE account_id = ? AND id IN (${marks})`, [
              accountId,
              ...chunk,
            ]);
          }
          tx.batch.emit({ kind: "email_bodies", accountId, ids });
          tx.batch.emit({ kind: "emails", accountId, ids });
        });
      }
      pruned += ids.length;
      if (ids.length < BODY_BATCH) return pruned;
    }
  }
}
