import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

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
  async setForEmailIn(
    tx: StoreTx,
    accountId: string,
    emailId: string,
    rows: readonly AttachmentRow[],
  ): Promise<void> {
    const byId = new Map(rows.map((row) => [row.id, row]));
    await tx.exec("DELETE FROM attachments WHERE account_id = ? AND email_id = ?", [accountId, emailId]);
    for (const row of byId.values()) {
      await tx.exec(
        `INSERT INTO attachments (account_id, email_id, id, filename, content_type, size, inline, content_id, blob_ref)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
        [
          accountId,
          emailId,
          row.id,
          row.filename,
          row.contentType,
          row.size,
          row.inline ? 1 : 0,
          row.contentId,
          row.blobRef,
        ],
      );
    }
    tx.batch.emit({ kind: "attachments", accountId, ids: [emailId] });
  }

  async listForEmail(accountId: string, emailId: string): Promise<AttachmentRow[]> {
    const rows = await this.store.driver.query<AttachmentSqlRow>(
      "SELECT * FROM attachments WHERE account_id = ? AND email_id = ? ORDER BY id",
      [accountId, emailId],
    );
    return rows.map((row) => ({
      accountId: row.account_id,
      emailId: row.email_id,
      id: row.id,
      filename: row.filename,
      contentType: row.content_type,
      size: Number(row.size),
      inline: row.inline === 1,
      contentId: row.content_id,
      blobRef: row.blob_ref,
    }));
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
