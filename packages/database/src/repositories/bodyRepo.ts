import { execPipelined, queryPipelined } from "../drivers/pipelined";
import { chunked, distinct, placeholders, rowPlaceholders } from "./sqlLists";
import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

export interface EmailBody {
  bodyText: string;
  bodyHtml: string;
}

/** One message's bodies, for writes of several at once. */
export interface EmailBodyWrite extends EmailBody {
  emailId: string;
}

/** Rows per upsert statement: four parameters each, far below SQLite's limit. */
const ROWS_PER_STATEMENT = 200;
/** Ids per read of several messages. */
const IDS_PER_READ = 500;

/** Text and HTML bodies of messages (`email_bodies`). */
export class BodyRepo {
  constructor(private readonly store: StoreContext) {}

  upsert(accountId: string, emailId: string, bodyText: string, bodyHtml: string): Promise<void> {
    return writeTransaction(this.store, (tx) => this.upsertIn(tx, accountId, emailId, bodyText, bodyHtml));
  }

  upsertIn(
    tx: StoreTx,
    accountId: string,
    emailId: string,
    bodyText: string,
    bodyHtml: string,
  ): Promise<void> {
    return this.upsertManyIn(tx, accountId, [{ emailId, bodyText, bodyHtml }]);
  }

  /** One multi-row statement per slice, all sent at once; a message given twice keeps its last bodies. */
  async upsertManyIn(tx: StoreTx, accountId: string, bodies: readonly EmailBodyWrite[]): Promise<void> {
    if (bodies.length === 0) return;
    await execPipelined(
      tx,
      chunked(bodies, ROWS_PER_STATEMENT).map((slice) => [
        `INSERT INTO email_bodies (account_id, email_id, body_text, body_html) VALUES ${rowPlaceholders(slice.length, 4)}
         ON CONFLICT(account_id, email_id) DO UPDATE SET body_text = excluded.body_text, body_html = excluded.body_html`,
        slice.flatMap((body) => [accountId, body.emailId, body.bodyText, body.bodyHtml]),
      ]),
    );
    tx.batch.emit({ kind: "email_bodies", accountId, ids: bodies.map((body) => body.emailId) });
  }

  async get(accountId: string, emailId: string): Promise<EmailBody | null> {
    const [row] = await this.store.driver.query<{ body_text: string; body_html: string }>(
      "SELECT body_text, body_html FROM email_bodies WHERE account_id = ? AND email_id = ?",
      [accountId, emailId],
    );
    return row ? { bodyText: row.body_text, bodyHtml: row.body_html } : null;
  }

  /**
   * The stored bodies of the threads' messages by message id, one read for
   * all of them; a message without a stored body has no entry. The caller
   * keeps the list under SQLite's parameter limit.
   */
  async listByThreads(accountId: string, threadIds: readonly string[]): Promise<Map<string, EmailBody>> {
    const found = new Map<string, EmailBody>();
    if (threadIds.length === 0) return found;
    const rows = await this.store.driver.query<{ email_id: string; body_text: string; body_html: string }>(
      `SELECT b.email_id, b.body_text, b.body_html FROM emails e
       JOIN email_bodies b ON b.account_id = e.account_id AND b.email_id = e.id
       WHERE e.account_id = ? AND e.thread_id IN (${placeholders(threadIds.length)})`,
      [accountId, ...threadIds],
    );
    for (const row of rows) found.set(row.email_id, { bodyText: row.body_text, bodyHtml: row.body_html });
    return found;
  }

  /** The stored bodies among `emailIds` of one account, by message id, in one read per 500 ids. */
  async getMany(accountId: string, emailIds: readonly string[]): Promise<Map<string, EmailBody>> {
    const pages = await queryPipelined<{ email_id: string; body_text: string; body_html: string }>(
      this.store.driver,
      chunked(distinct(emailIds), IDS_PER_READ).map((ids) => [
        `SELECT email_id, body_text, body_html FROM email_bodies
         WHERE account_id = ? AND email_id IN (${placeholders(ids.length)})`,
        [accountId, ...ids],
      ]),
    );
    return new Map(
      pages.flat().map((row) => [row.email_id, { bodyText: row.body_text, bodyHtml: row.body_html }]),
    );
  }
}
