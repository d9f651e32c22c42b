import type { DatabaseDriver, SqlExecutor, SqlValue } from "../drivers/types";
import type { EventBatch } from "../events/databaseEventBus";
import { MIRROR_MEMBERSHIP } from "./membershipMirror";
import { chunked, distinct, placeholders, rowPlaceholders } from "./sqlLists";
import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

export interface FolderIdIndexRow {
  emailId: string;
  sortReceivedAt: number;
  observedAt: number;
}

export interface IndexedId {
  emailId: string;
  sortReceivedAt: number;
}

/** Answers true for a message whose membership must not be touched (a pending move or a latch). */
export type LatchTest = (emailId: string) => boolean | Promise<boolean>;

const PAGE_CHUNK = 150;
const DELETE_CHUNK = 500;
/** Ids per membership prune or id-scoped heal. */
const RECONCILE_CHUNK = 400;
const PROBE_CHUNK = 500;

const UPSERT_HEAD =
  "INSERT INTO folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at) VALUES";
const UPSERT_TAIL = `ON CONFLICT(account_id, mailbox_id, email_id)
  DO UPDATE SET sort_received_at = excluded.sort_received_at, observed_at = excluded.observed_at`;

// Membership for indexed messages that are stored, not latched and filed
// nowhere: a message already filed elsewhere keeps that placement, since the
// index may lag behind a move.
const HEAL_GAPS = `INSERT OR IGNORE INTO email_mailboxes (account_id, email_id, mailbox_id)
  SELECT f.account_id, f.email_id, f.mailbox_id FROM folder_id_index f
  JOIN emails e ON e.account_id = f.account_id AND e.id = f.email_id AND e.local_intent_id IS NULL
  WHERE NOT EXISTS (SELECT 1 FROM email_mailboxes m WHERE m.account_id = f.account_id AND m.email_id = f.email_id)`;

/** The server's member list of each folder, and its reconciliation with membership. */
export class FolderIdIndexRepo {
  constructor(private readonly store: StoreContext) {}

  private write(accountId: string, body: (tx: StoreTx) => Promise<void>): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await body(tx);
      // The message lists read the index; it has no event kind of its own.
      tx.batch.emit({ kind: "emails", accountId, listOrderOnly: true });
    });
  }

  private async upsertRows(
    tx: DatabaseDriver,
    accountId: string,
    mailboxId: string,
    rows: readonly IndexedId[],
    observedAt: number,
  ): Promise<void> {
    for (const chunk of chunked(rows, PAGE_CHUNK)) {
      await tx.exec(
        `${UPSERT_HEAD} ${rowPlaceholders(chunk.length, 5)} ${UPSERT_TAIL}`,
        chunk.flatMap((row) => [accountId, mailboxId, row.emailId, row.sortReceivedAt, observedAt]),
      );
    }
  }

  upsertPage(
    accountId: string,
    mailboxId: string,
    rows: readonly IndexedId[],
    observedAt: number,
  ): Promise<void> {
    if (rows.length === 0) return Promise.resolve();
    return this.write(accountId, (tx) => this.upsertRows(tx, accountId, mailboxId, rows, observedAt));
  }

  applyDelta(
    accountId: string,
    mailboxId: string,
    added: readonly IndexedId[],
    removedIds: readonly string[],
    observedAt: number,
  ): Promise<void> {
    if (added.length === 0 && removedIds.length === 0) return Promise.resolve();
    return this.write(accountId, async (tx) => {
      await this.upsertRows(tx, accountId, mailboxId, added, observedAt);
      for (const chunk of chunked(distinct(removedIds), DELETE_CHUNK)) {
        await tx.exec(
          `DELETE FROM folder_id_index WHERE account_id = ? AND mailbox_id = ? AND email_id IN (${placeholders(chunk.length)})`,
          [accountId, mailboxId, ...chunk],
        );
      }
    });
  }

  /** Before a re-walk from the first page. */
  clearForMailbox(accountId: string, mailboxId: string): Promise<void> {
    return this.write(accountId, (tx) =>
      tx.exec("DELETE FROM folder_id_index WHERE account_id = ? AND mailbox_id = ?", [accountId, mailboxId]),
    );
  }

  /** An optimistic move into the folder; nothing when the envelope is not stored. No event. */
  async addMembershipIn(
    tx: DatabaseDriver,
    accountId: string,
    emailId: string,
    mailboxId: string,
    observedAtMs: number,
  ): Promise<void> {
    await tx.exec(
      `INSERT OR REPLACE INTO folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at)
       SELECT account_id, ?, id, received_at, ? FROM emails WHERE account_id = ? AND id = ?`,
      [mailboxId, observedAtMs, accountId, emailId],
    );
  }

  async removeMembershipIn(
    tx: DatabaseDriver,
    accountId: string,
    emailId: string,
    mailboxId: string,
  ): Promise<void> {
    await tx.exec("DELETE FROM folder_id_index WHERE account_id = ? AND mailbox_id = ? AND email_id = ?", [
      accountId,
      mailboxId,
      emailId,
    ]);
  }

  /** After an undo restored the membership: the index follows it again. */
  async remirrorForEmailIn(
    tx: SqlExecutor & { readonly batch: EventBatch },
    accountId: string,
    emailId: string,
    observedAtMs: number,
  ): Promise<void> {
    await tx.exec("DELETE FROM folder_id_index WHERE account_id = ? AND email_id = ?", [accountId, emailId]);
    await tx.exec(`${MIRROR_MEMBERSHIP} WHERE m.account_id = ? AND m.email_id = ?`, [
      observedAtMs,
      accountId,
      emailId,
    ]);
    tx.batch.emit({ kind: "emails", accountId, ids: [emailId] });
  }

  async countForMailbox(accountId: string, mailboxId: string): Promise<number> {
    const [row] = await this.store.driver.query<{ n: number }>(
      "SELECT COUNT(*) AS n FROM folder_id_index WHERE account_id = ? AND mailbox_id = ?",
      [accountId, mailboxId],
    );
    return Number(row?.n ?? 0);
  }

  count(accountId: string, mailboxId: string): Promise<number> {
    return this.countForMailbox(accountId, mailboxId);
  }

  async listPage(
    accountId: string,
    mailboxId: string,
    page: { limit: number; offset: number },
  ): Promise<FolderIdIndexRow[]> {
    const rows = await this.store.driver.query<{
      email_id: string;
      sort_received_at: number;
      observed_at: number;
    }>(
      `SELECT email_id, sort_received_at, observed_at FROM folder_id_index WHERE account_id = ? AND mailbox_id = ?
       ORDER BY sort_received_at DESC, email_id DESC LIMIT ? OFFSET ?`,
      [accountId, mailboxId, page.limit, page.offset],
    );
    return rows.map((row) => ({
      emailId: row.email_id,
      sortReceivedAt: Number(row.sort_received_at),
      observedAt: Number(row.observed_at),
    }));
  }

  /** Placeholders of the folder, newest first; with a window end only those at or before it. */
  async listMissingEnvelopes(
    accountId: string,
    mailboxId: string,
    opts: { limit: number; windowEnd?: number },
  ): Promise<IndexedId[]> {
    const window = opts.windowEnd === undefined ? "" : "AND f.sort_received_at <= ?";
    const rows = await this.store.driver.query<{ email_id: string; sort_received_at: number }>(
      `SELECT f.email_id, f.sort_received_at FROM folder_id_index f
       WHERE f.account_id = ? AND f.mailbox_id = ? ${window}
         AND NOT EXISTS (SELECT 1 FROM emails e WHERE e.account_id = f.account_id AND e.id = f.email_id)
       ORDER BY f.sort_received_at DESC, f.email_id DESC LIMIT ?`,
      [accountId, mailboxId, ...(opts.windowEnd === undefined ? [] : [opts.windowEnd]), opts.limit],
    );
    return rows.map((row) => ({ emailId: row.email_id, sortReceivedAt: Number(row.sort_received_at) }));
  }

  async listMissingEnvelopesForIds(accountId: string, ids: readonly string[]): Promise<string[]> {
    const unique = distinct(ids);
    const stored = new Set<string>();
    for (const chunk of chunked(unique, PROBE_CHUNK)) {
      const rows = await this.store.driver.query<{ id: string }>(
        `SELECT id FROM emails WHERE account_id = ? AND id IN (${placeholders(chunk.length)})`,
        [accountId, ...chunk],
      );
      for (const row of rows) stored.add(row.id);
    }
    return unique.filter((id) => !stored.has(id));
  }

  /** Index rows for every membership row; the number added. */
  async bulkCopyFromEmailMailboxes(observedAt: number): Promise<number> {
    return writeTransaction(this.store, async (tx) => {
      const added = await changedRows(tx, MIRROR_MEMBERSHIP, [observedAt]);
      if (added > 0) tx.batch.emit({ kind: "emails", listOrderOnly: true });
      return added;
    });
  }

  /** The one-time seeding of a store that predates the index. */
  async bulkCopyFromEmailMailboxesIfEmpty(observedAt: number): Promise<number> {
    const [any] = await this.store.driver.query("SELECT 1 FROM folder_id_index LIMIT 1");
    return any ? 0 : this.bulkCopyFromEmailMailboxes(observedAt);
  }

  /** Members of the folder that its (completely walked) index no longer lists. */
  async listMembershipIdsNotInIndex(accountId: string, mailboxId: string): Promise<string[]> {
    const rows = await this.store.driver.query<{ email_id: string }>(
      `SELECT m.email_id FROM email_mailboxes m WHERE m.account_id = ? AND m.mailbox_id = ?
         AND NOT EXISTS (SELECT 1 FROM folder_id_index f
           WHERE f.account_id = m.account_id AND f.mailbox_id = m.mailbox_id AND f.email_id = m.email_id)
       ORDER BY m.email_id`,
      [accountId, mailboxId],
    );
    return rows.map((row) => row.email_id);
  }

  /**
   * Removes the messages from this folder only, leaving latched or guarded
   * ones alone; the number of membership rows removed.
   */
  async pruneMembershipForRemovedIds(
    accountId: string,
    mailboxId: string,
    removedIds: readonly string[],
    isLatched: LatchTest,
  ): Promise<number> {
    const candidates: string[] = [];
    for (const id of distinct(removedIds)) if (!(await isLatched(id))) candidates.push(id);
    if (candidates.length === 0) return 0;
    return writeTransaction(this.store, async (tx) => {
      let removed = 0;
      for (const chunk of chunked(candidates, RECONCILE_CHUNK)) {
        const ids = placeholders(chunk.length);
        // Only stored, unlatched messages: a latch set after the caller's test still wins.
        removed += await changedRows(
          tx,
          `DELETE FROM email_mailboxes WHERE account_id = ? AND mailbox_id = ? AND email_id IN (${ids})
             AND EXISTS (SELECT 1 FROM emails e WHERE e.account_id = email_mailboxes.account_id
               AND e.id = email_mailboxes.email_id AND e.local_intent_id IS NULL)`,
          [accountId, mailboxId, ...chunk],
        );
      }
      if (removed > 0) tx.batch.emit({ kind: "email_mailboxes", accountId, mailboxId });
      return removed;
    });
  }

  /** Membership for the folder's indexed messages that are filed nowhere; the number added. */
  reconcileMembershipForMailbox(accountId: string, mailboxId: string): Promise<number> {
    return writeTransaction(this.store, async (tx) => {
      const added = await changedRows(tx, `${HEAL_GAPS} AND f.account_id = ? AND f.mailbox_id = ?`, [
        accountId,
        mailboxId,
      ]);
      if (added > 0) tx.batch.emit({ kind: "email_mailboxes", accountId, mailboxId });
      return added;
    });
  }

  /** The same healing for the given messages, in any folder that indexes them. */
  reconcileMembershipForIds(accountId: string, ids: readonly string[]): Promise<number> {
    const unique = distinct(ids);
    if (unique.length === 0) return Promise.resolve(0);
    return writeTransaction(this.store, async (tx) => {
      let added = 0;
      for (const chunk of chunked(unique, RECONCILE_CHUNK)) {
        added += await changedRows(
          tx,
          `${HEAL_GAPS} AND f.account_id = ? AND f.email_id IN (${placeholders(chunk.length)})`,
          [accountId, ...chunk],
        );
      }
      if (added > 0) tx.batch.emit({ kind: "email_mailboxes", accountId, ids: unique });
      return added;
    });
  }
}

/**
 * Runs the write and answers how many rows it changed, read right after it
 * inside the same transaction.
 */
async function changedRows(tx: DatabaseDriver, sql: string, params: readonly SqlValue[]): Promise<number> {
  await tx.exec(sql, params);
  const [row] = await tx.query<{ n: number }>("SELECT changes() AS n");
  return Number(row?.n ?? 0);
}
