import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

export interface EmailBody {
  bodyText: string;
  bodyHtml: string;
}

/** Text and HTML bodies of messages (`email_bodies`). */
export class BodyRepo {
  constructor(private readonly store: StoreContext) {}

  upsert(accountId: string, emailId: string, bodyText: string, bodyHtml: string): Promise<void> {
    return writeTransaction(this.store, (tx) => this.upsertIn(tx, accountId, emailId, bodyText, bodyHtml));
  }

  async upsertIn(
    tx: StoreTx,
    accountId: string,
    emailId: string,
    bodyText: string,
    bodyHtml: string,
  ): Promise<void> {
    await tx.exec(
      `INSERT INTO email_bodies (account_id, email_id, body_text, body_html) VALUES (?, ?, ?, ?)
       ON CONFLICT(account_id, email_id) DO UPDATE SET body_text = excluded.body_text, body_html = excluded.body_html`,
      [accountId, emailId, bodyText, bodyHtml],
    );
    tx.batch.emit({ kind: "email_bodies", accountId, ids: [emailId] });
  }

  async get(accountId: string, emailId: string): Promise<EmailBody | null> {
    const [row] = await this.store.driver.query<{ body_text: string; body_html: string }>(
      "SELECT body_text, body_html FROM email_bodies WHERE account_id = ? AND email_id = ?",
      [accountId, emailId],
    );
    return row ? { bodyText: row.body_text, bodyHtml: row.body_html } : null;
  }
}
