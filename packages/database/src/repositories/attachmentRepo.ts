import { execPipelined, queryPipelined, type Statement } from "../drivers/pipelined";
import { chunked, distinct, placeholders, rowPlaceholders } from "./sqlLists";
import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

/** Parameters per statement stay far below SQLite's limit. */
const DELETE_IDS_PER_STATEMENT = 500;
const READ_IDS_PER_STATEMENT = 500;
const ROWS_PER_INSERT = 100;

export interface AttachmentRow {
  accountId: string;
  emailId: string;
  id: string;
  filename: string;
  contentType: string;
  size: number;
  inline: boolean;
  contentId: string | null;
  /** SHA-256 hex of the stored bytes; null until downloaded. */
  blobRef: string | null;
}

/** One message's attachment list, for writes of several at once. */
export interface AttachmentList {
  emailId: string;
  rows: readonly AttachmentRow[];
}

interface AttachmentSqlRow {
  account_id: string;
  email_id: string;
  id: string;
  filename: string;
  content_type: string;
  size: number;
  inline: number;
  content_id: string | null;
  blob_ref: string | null;
}

function attachmentFromSql(row: AttachmentSqlRow): AttachmentRow {
  return {
    accountId: row.account_id,
    emailId: row.email_id,
    id: row.id,
    filename: row.filename,
    contentType: row.content_type,
    size: Number(row.size),
    inline: row.inline === 1,
    contentId: row.content_id,
    blobRef: row.blob_ref,
  };
}

/** Attachment metadata pointing at blobs; the triggers keep the blobs' reference counts. */
export class AttachmentRepo {
  constructor(private readonly store: StoreContext) {}

  setForEmail(accountId: string, emailId: string, rows: readonly AttachmentRow[]): Promise<void> {
    return writeTransaction(this.store, (tx) => this.setForEmailIn(tx, accountId, emailId, rows));
  }

  /**
   * Replaces the message's list (the last of rows sharing an id wins). Plain
   * DELETE and INSERT, never INSERT OR REPLACE: the host runs without
   * recursive triggers, so a replaced row's delete trigger would not fire and
   * its blob would keep a reference too many.
   */
  setForEmailIn(
    tx: StoreTx,
    accountId: string,
    emailId: string,
    rows: readonly AttachmentRow[],
  ): Promise<void> {
    return this.setForEmailsIn(tx, accountId, [{ emailId, rows }]);
  }

  /**
   * The lists of several messages, replaced as `setForEmailIn` does, in a few
   * multi-row statements sent at once (a message given twice keeps its last list).
   */
  async setForEmailsIn(tx: StoreTx, accountId: string, lists: readonly AttachmentList[]): Promise<void> {
    if (lists.length === 0) return;
    const byEmail = new Map(lists.map((list) => [list.emailId, list.rows]));
    const inserted = [...byEmail].flatMap(([emailId, rows]) =>
      [...new Map(rows.map((row) => [row.id, row])).values()].map((row) => [
        accountId,
        emailId,
        row.id,
        row.filename,
        row.contentType,
        row.size,
        row.inline ? 1 : 0,
        row.contentId,
        row.blobRef,
      ]),
    );
    const emailIds = [...byEmail.keys()];
    await execPipelined(tx, [
      ...chunked(emailIds, DELETE_IDS_PER_STATEMENT).map((ids): Statement => [
        `DELETE FROM attachments WHERE account_id = ? AND email_id IN (${placeholders(ids.length)})`,
        [accountId, ...ids],
      ]),
      ...chunked(inserted, ROWS_PER_INSERT).map((slice): Statement => [
        `INSERT INTO attachments (account_id, email_id, id, filename, content_type, size, inline, content_id, blob_ref)
           VALUES ${rowPlaceholders(slice.length, 9)}`,
        slice.flat(),
      ]),
    ]);
    tx.batch.emit({ kind: "attachments", accountId, ids: emailIds });
  }

  async listForEmail(accountId: string, emailId: string): Promise<AttachmentRow[]> {
    const rows = await this.store.driver.query<AttachmentSqlRow>(
      "SELECT * FROM attachments WHERE account_id = ? AND email_id = ? ORDER BY id",
      [accountId, emailId],
    );
    return rows.map(attachmentFromSql);
  }

  /** The attachments of each of `emailIds` (an empty list for a message without), in one read per 500 ids. */
  async listForEmails(accountId: string, emailIds: readonly string[]): Promise<Map<string, AttachmentRow[]>> {
    const ids = distinct(emailIds);
    const lists = new Map(ids.map((id): [string, AttachmentRow[]] => [id, []]));
    const pages = await queryPipelined<AttachmentSqlRow>(
      this.store.driver,
      chunked(ids, READ_IDS_PER_STATEMENT).map((slice) => [
        `SELECT * FROM attachments WHERE account_id = ? AND email_id IN (${placeholders(slice.length)})
         ORDER BY email_id, id`,
        [accountId, ...slice],
      ]),
    );
    for (const row of pages.flat()) lists.get(row.email_id)?.push(attachmentFromSql(row));
    return lists;
  }

  /** Records the downloaded bytes; the update trigger moves the reference. */
  setBlobRef(accountId: string, emailId: string, attachmentId: string, sha: string | null): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await tx.exec("UPDATE attachments SET blob_ref = ? WHERE account_id = ? AND email_id = ? AND id = ?", [
        sha,
        accountId,
        emailId,
        attachmentId,
      ]);
      tx.batch.emit({ kind: "attachments", accountId, ids: [emailId] });
    });
  }
}
