import type { LocalEmailKey, SyncKeyCursor, SyncKeyPage } from "@corvanta/core/adapters/imap";

import { queryPipelined } from "../drivers/pipelined";
import { readCommitted } from "../drivers/readCommitted";
import type { SqlRow, SqlValue } from "../drivers/types";
import { type EmailRow, emailColumnsOf, emailFromSql } from "./emailRow";
import { beforeCursor, beforeIndexedCursor, type Condition, whereAll } from "./listCursor";
import { chunked, distinct, placeholders } from "./sqlLists";
import type { StoreContext } from "./storeTx";

export interface ListByMailboxOptions {
  limit: number;
  beforeReceivedAt?: number;
  beforeEmailId?: string;
}

/** One entry of a folder's index page; a null email is a message not stored yet (a placeholder). */
export interface FolderRowEntry {
  emailId: string;
  sortReceivedAt: number;
  email: EmailRow | null;
}

export interface UnhydratedRow {
  accountId: string;
  id: string;
  receivedAt: number;
  size: number;
}

/** Ids queried per statement. */
export const ID_CHUNK = 500;

const EMAIL = emailColumnsOf("e");

/** The folder index's order, newest first, equal times by id descending. */
const newestEntryFirst = (a: FolderRowEntry, b: FolderRowEntry) =>
  b.sortReceivedAt - a.sortReceivedAt || (a.emailId < b.emailId ? 1 : a.emailId > b.emailId ? -1 : 0);

/** The message sits in a folder of one of the roles. */
export function inRoleFolder(roles: readonly string[]): Condition {
  return {
    sql: `EXISTS (SELECT 1 FROM email_mailboxes m JOIN mailboxes b ON b.account_id = m.account_id AND b.id = m.mailbox_id
      WHERE m.account_id = e.account_id AND m.email_id = e.id AND b.role IN (${placeholders(roles.length)}))`,
    params: [...roles],
  };
}

export const sameAccount = (accountId: string): Condition => ({
  sql: "e.account_id = ?",
  params: [accountId],
});

/** Reads of one account's messages, and the counts and fallbacks beside them. */
export class EmailReads {
  constructor(protected readonly store: StoreContext) {}

  protected async rows(sql: string, params: readonly SqlValue[]): Promise<EmailRow[]> {
    return (await this.store.driver.query(sql, params)).map(emailFromSql);
  }

  /** Newest first, from the conditions and a (received, id) cursor. */
  protected newestFirst(
    conditions: readonly (Condition | null)[],
    opts: { limit: number; beforeReceivedAt?: number | undefined; beforeEmailId?: string | undefined },
  ): Promise<EmailRow[]> {
    const where = whereAll([
      ...conditions,
      beforeCursor("e.received_at", "e.id", opts.beforeReceivedAt, opts.beforeEmailId),
    ]);
    return this.rows(
      `SELECT ${EMAIL} FROM emails e ${where.sql} ORDER BY e.received_at DESC, e.id DESC LIMIT ?`,
      [...where.params, opts.limit],
    );
  }

  protected async scalar(sql: string, params: readonly SqlValue[]): Promise<number> {
    const [row] = await this.store.driver.query<{ n: number }>(sql, params);
    return Number(row?.n ?? 0);
  }

  async get(accountId: string, id: string): Promise<EmailRow | null> {
    const [row] = await this.rows(`SELECT ${EMAIL} FROM emails e WHERE e.account_id = ? AND e.id = ?`, [
      accountId,
      id,
    ]);
    return row ?? null;
  }

  /** The stored rows among `ids` of one account, by id, in one read per 500 ids. */
  async getMany(accountId: string, ids: readonly string[]): Promise<Map<string, EmailRow>> {
    const found = new Map<string, EmailRow>();
    for (const chunk of chunked(distinct(ids), ID_CHUNK)) {
      const rows = await this.rows(
        `SELECT ${EMAIL} FROM emails e WHERE e.account_id = ? AND e.id IN (${placeholders(chunk.length)})`,
        [accountId, ...chunk],
      );
      for (const row of rows) found.set(row.id, row);
    }
    return found;
  }

  /** Every account holding a message with this id: provider ids repeat across accounts. */
  async listOwningAccountIds(id: string): Promise<string[]> {
    const rows = await this.store.driver.query<{ account_id: string }>(
      "SELECT account_id FROM emails WHERE id = ? ORDER BY account_id",
      [id],
    );
    return rows.map((row) => row.account_id);
  }

  listByMailbox(accountId: string, mailboxId: string, opts: ListByMailboxOptions): Promise<EmailRow[]> {
    return this.newestFirst(
      [
        sameAccount(accountId),
        {
          sql: "EXISTS (SELECT 1 FROM email_mailboxes m WHERE m.account_id = e.account_id AND m.email_id = e.id AND m.mailbox_id = ?)",
          params: [mailboxId],
        },
      ],
      opts,
    );
  }

  /**
   * A page of the folder's messages as a sync compares them, newest first,
   * from `after` on: ids and flags only, so a large folder's delta reads no
   * addresses, headers or previews.
   */
  async listSyncKeysByMailbox(
    accountId: string,
    mailboxId: string,
    opts: { limit: number; after?: SyncKeyCursor | undefined },
  ): Promise<SyncKeyPage> {
    const after = beforeIndexedCursor("e.received_at", "e.id", opts.after?.receivedAt, opts.after?.id);
    const { keys, lastReceivedAt } = await this.syncKeys(
      accountId,
      mailboxId,
      `${after ? `AND ${after.sql}` : ""} ORDER BY e.received_at DESC, e.id DESC LIMIT ?`,
      [...(after?.params ?? []), opts.limit],
    );
    const last = keys.at(-1);
    return {
      keys,
      next: keys.length === opts.limit && last ? { receivedAt: lastReceivedAt, id: last.id } : null,
    };
  }

  /** The sync keys of those among `ids` that the folder holds, in one read per 500 ids. */
  async listSyncKeysInMailbox(
    accountId: string,
    mailboxId: string,
    ids: readonly string[],
  ): Promise<LocalEmailKey[]> {
    const keys: LocalEmailKey[] = [];
    for (const chunk of chunked(distinct(ids), ID_CHUNK)) {
      const read = await this.syncKeys(
        accountId,
        mailboxId,
        `AND e.id IN (${placeholders(chunk.length)})`,
        chunk,
      );
      keys.push(...read.keys);
    }
    return keys;
  }

  /**
   * Keys come as one JSON text of `[id, flag bits]` pairs: the same keys as
   * rows of seven named columns were some 100 bytes a message (10 MB at
   * 100,000), which the bridge carried value by value on every delta while
   * the user worked. The oldest time read is the next page's cursor, with
   * the last key's id.
   */
  private async syncKeys(
    accountId: string,
    mailboxId: string,
    rest: string,
    restParams: readonly SqlValue[],
  ): Promise<{ keys: LocalEmailKey[]; lastReceivedAt: number }> {
    const [answer] = await this.store.driver.query<{ keys: string | null; last_received_at: number | null }>(
      `SELECT json_group_array(json_array(k.id, k.bits)) AS keys, min(k.received_at) AS last_received_at FROM (
         SELECT e.id, e.received_at, (e.is_read IS 1) + 2 * (e.is_starred IS 1) + 4 * (e.is_draft IS 1)
             + 8 * (e.reply_later IS 1) + 16 * (e.pinned IS 1)
             + 32 * ((e.subject = '' AND COALESCE(e.message_id, '') = ''
                      AND json_extract(e.from_json, '$.address') = '') IS 1) AS bits
         FROM emails e
         WHERE e.account_id = ?
           AND EXISTS (SELECT 1 FROM email_mailboxes m WHERE m.account_id = e.account_id AND m.email_id = e.id AND m.mailbox_id = ?)
         ${rest}
       ) k`,
      [accountId, mailboxId, ...restParams],
    );
    const pairs = JSON.parse(answer?.keys ?? "[]") as [string, number][];
    return {
      keys: pairs.map(([id, bits]) => ({
        id,
        isRead: (bits & 1) !== 0,
        isStarred: (bits & 2) !== 0,
        isDraft: (bits & 4) !== 0,
        replyLater: (bits & 8) !== 0,
        pinned: (bits & 16) !== 0,
        headerless: (bits & 32) !== 0,
      })),
      lastReceivedAt: Number(answer?.last_received_at ?? 0),
    };
  }

  /**
   * The folder's index joined to the envelopes. A stored message whose
   * membership names other folders only (moved, and the server walk has not
   * pruned the index yet) is left out, so a moved message does not reappear.
   */
  async listFolderRowsPage(
    accountId: string,
    mailboxId: string,
    opts: ListByMailboxOptions,
  ): Promise<FolderRowEntry[]> {
    return this.folderRows(
      accountId,
      mailboxId,
      [beforeIndexedCursor("f.sort_received_at", "f.email_id", opts.beforeReceivedAt, opts.beforeEmailId)],
      opts.limit,
    );
  }

  /**
   * The entries `listFolderRowsPage` would list for these ids, in its order:
   * a list told which messages changed reads only those. An id the folder no
   * longer lists has no entry.
   */
  async listFolderRowsForIds(
    accountId: string,
    mailboxId: string,
    ids: readonly string[],
  ): Promise<FolderRowEntry[]> {
    const pages = await Promise.all(
      chunked(distinct(ids), ID_CHUNK).map((chunk) =>
        this.folderRows(
          accountId,
          mailboxId,
          [{ sql: `f.email_id IN (${placeholders(chunk.length)})`, params: chunk }],
          chunk.length,
        ),
      ),
    );
    return pages.length === 1 ? (pages[0] ?? []) : pages.flat().sort(newestEntryFirst);
  }

  private async folderRows(
    accountId: string,
    mailboxId: string,
    narrowing: readonly (Condition | null)[],
    limit: number,
  ): Promise<FolderRowEntry[]> {
    const where = whereAll([
      { sql: "f.account_id = ? AND f.mailbox_id = ?", params: [accountId, mailboxId] },
      {
        sql: `(e.id IS NULL
          OR EXISTS (SELECT 1 FROM email_mailboxes m WHERE m.account_id = f.account_id AND m.email_id = f.email_id AND m.mailbox_id = f.mailbox_id)
          OR NOT EXISTS (SELECT 1 FROM email_mailboxes m WHERE m.account_id = f.account_id AND m.email_id = f.email_id))`,
        params: [],
      },
      ...narrowing,
    ]);
    // What the list shows comes from the last commit: its page reads never
    // wait behind a sync's or a clean-up's transactions, whose change events
    // bring the list back for what they wrote.
    const rows = await readCommitted(
      this.store.driver,
      `SELECT f.email_id AS index_email_id, f.sort_received_at AS index_sort_received_at, ${EMAIL}
       FROM folder_id_index f LEFT JOIN emails e ON e.account_id = f.account_id AND e.id = f.email_id
       ${where.sql} ORDER BY f.sort_received_at DESC, f.email_id DESC LIMIT ?`,
      [...where.params, limit],
    );
    return rows.map((row: SqlRow) => ({
      emailId: String(row.index_email_id),
      sortReceivedAt: Number(row.index_sort_received_at),
      email: row.id == null ? null : emailFromSql(row),
    }));
  }

  /**
   * The newest rows that sit in no folder. The candidates come from the
   * primary-key index alone, probed against the membership key, so the
   * account's wide rows are read only for the few that have no folder.
   */
  async listMembershipless(accountId: string, limit: number): Promise<string[]> {
    const rows = await this.store.driver.query<{ id: string }>(
      `WITH orphans(id) AS MATERIALIZED (
         SELECT o.id FROM emails o WHERE o.account_id = ?
           AND NOT EXISTS (SELECT 1 FROM email_mailboxes m WHERE m.account_id = o.account_id AND m.email_id = o.id))
       SELECT e.id FROM orphans JOIN emails e ON e.account_id = ? AND e.id = orphans.id
       ORDER BY e.received_at DESC, e.id DESC LIMIT ?`,
      [accountId, accountId, limit],
    );
    return rows.map((row) => row.id);
  }

  /** The ids among `ids` for which the condition on the stored row holds. */
  protected async matchingIds(
    accountId: string,
    ids: readonly string[],
    condition = "",
  ): Promise<Set<string>> {
    const pages = await queryPipelined<{ id: string }>(
      this.store.driver,
      chunked(ids, ID_CHUNK).map((chunk) => [
        `SELECT id FROM emails WHERE account_id = ? AND id IN (${placeholders(chunk.length)}) ${condition}`,
        [accountId, ...chunk],
      ]),
    );
    return new Set(pages.flat().map((row) => row.id));
  }

  listExistingIds(accountId: string, ids: readonly string[]): Promise<Set<string>> {
    return this.matchingIds(accountId, ids);
  }

  /**
   * The thread's few rows come from the thread index and are sorted after;
   * left to itself the planner walks the account's received-time index for
   * the ORDER BY, reading every message of the account.
   */
  listByThread(accountId: string, threadId: string): Promise<EmailRow[]> {
    return this.rows(
      `SELECT ${EMAIL} FROM emails e INDEXED BY idx_emails_thread
       WHERE e.account_id = ? AND e.thread_id = ? ORDER BY e.received_at ASC`,
      [accountId, threadId],
    );
  }

  /**
   * The stripped body texts of the messages `ids` names, or of every
   * message of `threadIds`, by id; messages without one are absent. The
   * caller keeps the list under SQLite's parameter limit.
   */
  async listStrippedTexts(
    accountId: string,
    of: { ids: readonly string[] } | { threadIds: readonly string[] },
  ): Promise<Map<string, string>> {
    const [column, keys] = "ids" in of ? ["id", of.ids] : ["thread_id", of.threadIds];
    if (keys.length === 0) return new Map();
    const rows = await this.store.driver.query<{ id: string; text: string }>(
      `SELECT id, body_text_stripped AS text FROM emails
       WHERE account_id = ? AND ${column} IN (${placeholders(keys.length)}) AND body_text_stripped IS NOT NULL`,
      [accountId, ...keys],
    );
    return new Map(rows.map((row) => [String(row.id), String(row.text)]));
  }

  /** The caller keeps the list under SQLite's parameter limit. */
  listByThreads(accountId: string, threadIds: readonly string[]): Promise<EmailRow[]> {
    if (threadIds.length === 0) return Promise.resolve([]);
    return this.rows(
      `SELECT ${EMAIL} FROM emails e WHERE e.account_id = ? AND e.thread_id IN (${placeholders(threadIds.length)})`,
      [accountId, ...threadIds],
    );
  }

  listByThreadIds(query: {
    accountId: string;
    threadIds: readonly string[];
    limit?: number;
  }): Promise<EmailRow[]> {
    const { accountId, threadIds, limit = 500 } = query;
    if (threadIds.length === 0) return Promise.resolve([]);
    // Named: without statistics the planner walks every message in received order to spare the sort.
    return this.rows(
      `SELECT ${EMAIL} FROM emails e INDEXED BY idx_emails_thread
       WHERE e.account_id = ? AND e.thread_id IN (${placeholders(threadIds.length)})
       ORDER BY e.received_at ASC, e.id ASC LIMIT ?`,
      [accountId, ...threadIds, limit],
    );
  }

  listByAccount(accountId: string, opts: ListByMailboxOptions): Promise<EmailRow[]> {
    return this.newestFirst([sameAccount(accountId)], opts);
  }

  listByAccountRole(accountId: string, role: string, opts: ListByMailboxOptions): Promise<EmailRow[]> {
    return this.newestFirst([sameAccount(accountId), inRoleFolder([role])], opts);
  }

  // Fallbacks for callers without an account id: ids are unique only within
  // an account, so the first match by account id is taken.

  async findAccountIdForEmail(emailId: string): Promise<string | null> {
    const [row] = await this.store.driver.query<{ account_id: string }>(
      "SELECT account_id FROM emails WHERE id = ? ORDER BY account_id LIMIT 1",
      [emailId],
    );
    return row?.account_id ?? null;
  }

  async findAccountIdForThread(threadId: string): Promise<string | null> {
    const [row] = await this.store.driver.query<{ account_id: string }>(
      "SELECT account_id FROM emails WHERE thread_id = ? ORDER BY account_id LIMIT 1",
      [threadId],
    );
    return row?.account_id ?? null;
  }

  async findLatestRowByThread(threadId: string): Promise<EmailRow | null> {
    const [row] = await this.rows(
      `SELECT ${EMAIL} FROM emails e WHERE e.thread_id = ? ORDER BY e.account_id ASC, e.received_at DESC, e.id DESC LIMIT 1`,
      [threadId],
    );
    return row ?? null;
  }

  async getLocalIntent(accountId: string, emailId: string): Promise<string | null> {
    const [row] = await this.store.driver.query<{ local_intent_id: string | null }>(
      "SELECT local_intent_id FROM emails WHERE account_id = ? AND id = ?",
      [accountId, emailId],
    );
    return row?.local_intent_id ?? null;
  }

  listLocalIntentLatched(accountId: string, ids: readonly string[]): Promise<Set<string>> {
    return this.matchingIds(accountId, ids, "AND local_intent_id IS NOT NULL");
  }

  countForAccount(accountId: string): Promise<number> {
    return this.scalar("SELECT COUNT(*) AS n FROM emails WHERE account_id = ?", [accountId]);
  }

  countForAccountSince(accountId: string, minReceivedAt: number): Promise<number> {
    return this.scalar("SELECT COUNT(*) AS n FROM emails WHERE account_id = ? AND received_at >= ?", [
      accountId,
      minReceivedAt,
    ]);
  }

  countBodyHydratedForAccountSince(accountId: string, minReceivedAt: number): Promise<number> {
    return this.scalar(
      "SELECT COUNT(*) AS n FROM emails WHERE account_id = ? AND received_at >= ? AND body_hydrated = 1",
      [accountId, minReceivedAt],
    );
  }

  countAllSince(minReceivedAt: number): Promise<number> {
    return this.scalar("SELECT COUNT(*) AS n FROM emails WHERE received_at >= ?", [minReceivedAt]);
  }

  countBodyHydratedAllSince(minReceivedAt: number): Promise<number> {
    return this.scalar("SELECT COUNT(*) AS n FROM emails WHERE received_at >= ? AND body_hydrated = 1", [
      minReceivedAt,
    ]);
  }

  /** Rows still without a body, newest first; the cursor is the last row of the previous page. */
  async listUnhydratedSince(
    minReceivedAt: number,
    limit: number,
    cursor?: { receivedAt: number; id: string },
  ): Promise<UnhydratedRow[]> {
    const where = whereAll([
      { sql: "received_at >= ? AND body_hydrated = 0", params: [minReceivedAt] },
      beforeCursor("received_at", "id", cursor?.receivedAt, cursor?.id),
    ]);
    const rows = await this.store.driver.query<{
      account_id: string;
      id: string;
      received_at: number;
      size: number;
    }>(
      `SELECT account_id, id, received_at, size FROM emails ${where.sql} ORDER BY received_at DESC, id DESC LIMIT ?`,
      [...where.params, limit],
    );
    return rows.map((row) => ({
      accountId: row.account_id,
      id: row.id,
      receivedAt: Number(row.received_at),
      size: Number(row.size),
    }));
  }
}
