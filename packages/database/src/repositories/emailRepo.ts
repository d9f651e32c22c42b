import { execPipelined, queryPipelined, type Statement } from "../drivers/pipelined";
import type { DatabaseDriver, SqlValue } from "../drivers/types";
import { CrossAccountEmailReads } from "./crossAccountEmailReads";
import type { EmailRow } from "./emailRow";
import { ID_CHUNK } from "./emailReads";
import { updateServerColumns, upsertEnvelopes } from "./envelopeUpsert";
import { folderIndexRowDeleter } from "./folderIndexRows";
import { chunked, distinct, placeholders, rowPlaceholders } from "./sqlLists";
import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

/** How long a permanent delete keeps the provider from re-adding the message. */
export const DELETE_TOMBSTONE_TTL_MS = 31 * 24 * 60 * 60 * 1000;

/** Five parameters a message, far below SQLite's limit. */
const MARKS_PER_STATEMENT = 200;

/** A message whose body was stored: what `markBodiesHydratedIn` writes on its row. */
export interface HydratedMark {
  emailId: string;
  attachmentCount: number;
  /** Null: not computed. Absent: left as it is, unless a preview is given (then null). */
  bodyTextStripped?: string | null;
  /** Null or absent: the stored preview stays. */
  preview?: string | null;
}

export interface UpdateFlagsInput {
  isRead?: boolean;
  isStarred?: boolean;
  isDraft?: boolean;
  /** Null clears the snooze. */
  snoozedUntil?: number | null;
  scheduledSendAt?: number | null;
  replyLater?: boolean;
  pinned?: boolean;
}

const FLAG_COLUMNS: Record<keyof UpdateFlagsInput, string> = {
  isRead: "is_read",
  isStarred: "is_starred",
  isDraft: "is_draft",
  snoozedUntil: "snoozed_until",
  scheduledSendAt: "scheduled_send_at",
  replyLater: "reply_later",
  pinned: "pinned",
};

function flagAssignments(flags: UpdateFlagsInput): { sql: string; params: SqlValue[] } {
  const given = (Object.keys(FLAG_COLUMNS) as (keyof UpdateFlagsInput)[]).filter(
    (field) => flags[field] !== undefined,
  );
  return {
    sql: given.map((field) => `${FLAG_COLUMNS[field]} = ?`).join(", "),
    params: given.map((field) => {
      const value = flags[field] ?? null;
      return typeof value === "boolean" ? Number(value) : value;
    }),
  };
}

export interface EmailRepoOptions {
  now?: () => number;
}

/** The `emails` table: envelope upserts, flags, the latch, tombstones, deletes and every list. */
export class EmailRepo extends CrossAccountEmailReads {
  private readonly now: () => number;

  constructor(store: StoreContext, options: EmailRepoOptions = {}) {
    super(store);
    this.now = options.now ?? Date.now;
  }

  insertMany(rows: readonly EmailRow[]): Promise<void> {
    if (rows.length === 0) return Promise.resolve();
    return writeTransaction(this.store, (tx) => this.insertManyIn(tx, rows));
  }

  /** The envelope upsert; one "emails" event per account. */
  async insertManyIn(tx: StoreTx, rows: readonly EmailRow[]): Promise<void> {
    await upsertEnvelopes(tx, rows);
    const idsByAccount = new Map<string, string[]>();
    for (const row of rows) {
      const ids = idsByAccount.get(row.accountId);
      if (ids) ids.push(row.id);
      else idsByAccount.set(row.accountId, [row.id]);
    }
    for (const [accountId, ids] of idsByAccount) tx.batch.emit({ kind: "emails", accountId, ids });
  }

  updateFlags(accountId: string, emailId: string, flags: UpdateFlagsInput): Promise<void> {
    if (flagAssignments(flags).params.length === 0) return Promise.resolve();
    return writeTransaction(this.store, (tx) => this.updateFlagsIn(tx, accountId, emailId, flags));
  }

  /**
   * The same flags on several messages of one account in one transaction:
   * one change event names them all, so the reads listening run once.
   */
  updateFlagsOfMany(accountId: string, emailIds: readonly string[], flags: UpdateFlagsInput): Promise<void> {
    if (emailIds.length === 0 || flagAssignments(flags).params.length === 0) return Promise.resolve();
    return writeTransaction(this.store, async (tx) => {
      for (const emailId of emailIds) await this.updateFlagsIn(tx, accountId, emailId, flags);
    });
  }

  /** Only the given flags; none given means no statement. */
  async updateFlagsIn(
    tx: StoreTx,
    accountId: string,
    emailId: string,
    flags: UpdateFlagsInput,
  ): Promise<void> {
    const set = flagAssignments(flags);
    if (set.params.length === 0) return;
    await tx.exec(`UPDATE emails SET ${set.sql} WHERE account_id = ? AND id = ?`, [
      ...set.params,
      accountId,
      emailId,
    ]);
    tx.batch.emit({ kind: "emails", accountId, ids: [emailId] });
  }

  /** The stripped body, and the preview when one is given. */
  async patchStrippedBodyIn(
    tx: StoreTx,
    accountId: string,
    emailId: string,
    bodyTextStripped: string | null,
    preview?: string | null,
  ): Promise<void> {
    if (preview == null) {
      await tx.exec("UPDATE emails SET body_text_stripped = ? WHERE account_id = ? AND id = ?", [
        bodyTextStripped,
        accountId,
        emailId,
      ]);
    } else {
      await tx.exec("UPDATE emails SET body_text_stripped = ?, preview = ? WHERE account_id = ? AND id = ?", [
        bodyTextStripped,
        preview,
        accountId,
        emailId,
      ]);
    }
    tx.batch.emit({ kind: "emails", accountId, ids: [emailId] });
  }

  markBodyHydrated(accountId: string, emailId: string): Promise<void> {
    return writeTransaction(this.store, (tx) => this.markBodyHydratedIn(tx, accountId, emailId));
  }

  async markBodyHydratedIn(
    tx: StoreTx,
    accountId: string,
    emailId: string,
    attachmentCount?: number,
  ): Promise<void> {
    if (attachmentCount === undefined) {
      await tx.exec("UPDATE emails SET body_hydrated = 1 WHERE account_id = ? AND id = ?", [
        accountId,
        emailId,
      ]);
    } else {
      await tx.exec(
        "UPDATE emails SET body_hydrated = 1, attachment_count = ? WHERE account_id = ? AND id = ?",
        [attachmentCount, accountId, emailId],
      );
    }
    tx.batch.emit({ kind: "emails", accountId, ids: [emailId] });
  }

  /**
   * The hydrated flag and attachment count of several messages, with each
   * one's stripped body and preview patched as `patchStrippedBodyIn` would when
   * it has them, in one statement per slice.
   */
  async markBodiesHydratedIn(tx: StoreTx, accountId: string, marks: readonly HydratedMark[]): Promise<void> {
    if (marks.length === 0) return;
    await execPipelined(
      tx,
      chunked(marks, MARKS_PER_STATEMENT).map((slice): Statement => [
        `WITH hydrated(id, attachment_count, patch_stripped, body_text_stripped, preview) AS (
           VALUES ${rowPlaceholders(slice.length, 5)})
         UPDATE emails SET body_hydrated = 1, attachment_count = hydrated.attachment_count,
           body_text_stripped = CASE WHEN hydrated.patch_stripped THEN hydrated.body_text_stripped
                                     ELSE emails.body_text_stripped END,
           preview = COALESCE(hydrated.preview, emails.preview)
         FROM hydrated WHERE emails.account_id = ? AND emails.id = hydrated.id`,
        [
          ...slice.flatMap((mark) => {
            const patched = mark.bodyTextStripped !== undefined || mark.preview != null;
            return [
              mark.emailId,
              mark.attachmentCount,
              patched ? 1 : 0,
              patched ? (mark.bodyTextStripped ?? null) : null,
              mark.preview ?? null,
            ];
          }),
          accountId,
        ],
      ]),
    );
    tx.batch.emit({ kind: "emails", accountId, ids: marks.map((mark) => mark.emailId) });
  }

  /** The latch: a local change awaits the provider. No event. */
  async setLocalIntentIn(
    tx: DatabaseDriver,
    accountId: string,
    emailId: string,
    journalId: string,
  ): Promise<void> {
    await tx.exec("UPDATE emails SET local_intent_id = ? WHERE account_id = ? AND id = ?", [
      journalId,
      accountId,
      emailId,
    ]);
  }

  async clearLocalIntentIn(tx: DatabaseDriver, accountId: string, emailId: string): Promise<void> {
    await tx.exec("UPDATE emails SET local_intent_id = NULL WHERE account_id = ? AND id = ?", [
      accountId,
      emailId,
    ]);
  }

  /** A server update of one row: a latched row keeps its flags, snooze and membership. */
  async applyServerEmailUpdateIn(tx: StoreTx, row: EmailRow): Promise<void> {
    const [stored] = await tx.query<{ local_intent_id: string | null }>(
      "SELECT local_intent_id FROM emails WHERE account_id = ? AND id = ?",
      [row.accountId, row.id],
    );
    if (stored?.local_intent_id != null) await updateServerColumns(tx, row);
    else await upsertEnvelopes(tx, [row]);
    tx.batch.emit({ kind: "emails", accountId: row.accountId, ids: [row.id] });
  }

  /** The rows with their bodies, attachments and memberships (cascades) and their folder-index rows. */
  async deleteMany(accountId: string, ids: readonly string[]): Promise<void> {
    const unique = distinct(ids);
    if (unique.length === 0) return;
    await writeTransaction(this.store, async (tx) => {
      // Captured first: thread indexers need the threads, and the rows are about to go.
      // No DISTINCT: it makes the planner walk the account's whole thread index
      // instead of looking the ids up.
      const threadIds = new Set<string>();
      for (const chunk of chunked(unique, ID_CHUNK)) {
        const rows = await tx.query<{ thread_id: string }>(
          `SELECT thread_id FROM emails WHERE account_id = ? AND id IN (${placeholders(chunk.length)})`,
          [accountId, ...chunk],
        );
        for (const row of rows) threadIds.add(row.thread_id);
      }
      const deleteIndexRows = await folderIndexRowDeleter(tx, accountId);
      for (const chunk of chunked(unique, ID_CHUNK)) {
        await tx.exec(`DELETE FROM emails WHERE account_id = ? AND id IN (${placeholders(chunk.length)})`, [
          accountId,
          ...chunk,
        ]);
        await deleteIndexRows(chunk);
      }
      tx.batch.emit({
        kind: "emails",
        accountId,
        ids: unique,
        deletedIds: unique,
        deletedThreadIds: [...threadIds],
      });
    });
  }

  async deleteForAccount(accountId: string): Promise<void> {
    await writeTransaction(this.store, async (tx) => {
      await tx.exec("DELETE FROM emails WHERE account_id = ?", [accountId]);
      await tx.exec("DELETE FROM folder_id_index WHERE account_id = ?", [accountId]);
      tx.batch.emit({ kind: "emails", accountId, ids: [] });
    });
  }

  /** The ids the user deleted permanently within the tombstone lifetime. */
  async listDeleteTombstoned(accountId: string, ids: readonly string[]): Promise<Set<string>> {
    const since = this.now() - DELETE_TOMBSTONE_TTL_MS;
    const pages = await queryPipelined<{ email_id: string }>(
      this.store.driver,
      chunked(distinct(ids), ID_CHUNK).map((chunk) => [
        `SELECT email_id FROM email_delete_tombstones
         WHERE account_id = ? AND created_at >= ? AND email_id IN (${placeholders(chunk.length)})`,
        [accountId, since, ...chunk],
      ]),
    );
    return new Set(pages.flat().map((row) => row.email_id));
  }

  /** Deleted here and queued for the provider: a sync that still lists them must not bring them back. */
  async addDeleteTombstones(accountId: string, ids: readonly string[]): Promise<void> {
    const unique = distinct(ids);
    if (unique.length === 0) return;
    const now = this.now();
    await writeTransaction(this.store, async (tx) => {
      // Three parameters a row.
      for (const chunk of chunked(unique, ID_CHUNK / 5)) {
        await tx.exec(
          `INSERT OR REPLACE INTO email_delete_tombstones (account_id, email_id, created_at) VALUES ${chunk
            .map(() => "(?, ?, ?)")
            .join(", ")}`,
          chunk.flatMap((id) => [accountId, id, now]),
        );
      }
    });
  }

  /** Ids the provider confirmed deleted need no tombstone any more. */
  async removeDeleteTombstones(accountId: string, ids: readonly string[]): Promise<void> {
    const unique = distinct(ids);
    if (unique.length === 0) return;
    await this.store.driver.transaction(async (tx) => {
      for (const chunk of chunked(unique, ID_CHUNK)) {
        await tx.exec(
          `DELETE FROM email_delete_tombstones WHERE account_id = ? AND email_id IN (${placeholders(chunk.length)})`,
          [accountId, ...chunk],
        );
      }
    });
  }

  async pruneDeleteTombstones(): Promise<void> {
    await this.store.driver.exec("DELETE FROM email_delete_tombstones WHERE created_at < ?", [
      this.now() - DELETE_TOMBSTONE_TTL_MS,
    ]);
  }
}
