import { queryPipelined } from "../drivers/pipelined";
import { type MembershipEntry, replaceMemberships } from "./membershipMirror";
import { chunked, distinct, placeholders } from "./sqlLists";
import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

/** Ids per read of several messages, far below SQLite's parameter limit. */
const IDS_PER_READ = 500;

export interface EmailMailboxRepoOptions {
  now?: () => number;
}

/** Folder membership (`email_mailboxes`), with the folder-id index kept in step. */
export class EmailMailboxRepo {
  private readonly now: () => number;

  constructor(
    private readonly store: StoreContext,
    options: EmailMailboxRepoOptions = {},
  ) {
    this.now = options.now ?? Date.now;
  }

  setMemberships(accountId: string, emailId: string, mailboxIds: readonly string[]): Promise<void> {
    return this.setMembershipsBatch(accountId, [{ emailId, mailboxIds }]);
  }

  setMembershipsBatch(accountId: string, entries: readonly MembershipEntry[]): Promise<void> {
    if (entries.length === 0) return Promise.resolve();
    return writeTransaction(this.store, (tx) => this.setMembershipsBatchIn(tx, accountId, entries));
  }

  /** One "email_mailboxes" event with every message. */
  async setMembershipsBatchIn(
    tx: StoreTx,
    accountId: string,
    entries: readonly MembershipEntry[],
  ): Promise<void> {
    if (entries.length === 0) return;
    const ids = await replaceMemberships(tx, accountId, entries, this.now());
    tx.batch.emit({ kind: "email_mailboxes", accountId, ids });
  }

  async listMembership(accountId: string, emailId: string): Promise<string[]> {
    const rows = await this.store.driver.query<{ mailbox_id: string }>(
      "SELECT mailbox_id FROM email_mailboxes WHERE account_id = ? AND email_id = ? ORDER BY mailbox_id",
      [accountId, emailId],
    );
    return rows.map((row) => row.mailbox_id);
  }

  /** The folders of each of `emailIds` (none for a message in no folder), in one read per 500 ids. */
  async listMemberships(accountId: string, emailIds: readonly string[]): Promise<Map<string, string[]>> {
    const ids = distinct(emailIds);
    const folders = new Map(ids.map((id): [string, string[]] => [id, []]));
    const pages = await queryPipelined<{ email_id: string; mailbox_id: string }>(
      this.store.driver,
      chunked(ids, IDS_PER_READ).map((slice) => [
        `SELECT email_id, mailbox_id FROM email_mailboxes
         WHERE account_id = ? AND email_id IN (${placeholders(slice.length)}) ORDER BY email_id, mailbox_id`,
        [accountId, ...slice],
      ]),
    );
    for (const row of pages.flat()) folders.get(row.email_id)?.push(row.mailbox_id);
    return folders;
  }
}
