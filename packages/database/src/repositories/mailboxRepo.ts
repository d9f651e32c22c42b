import type { SqlValue } from "../drivers/types";
import { chunked, placeholders } from "./sqlLists";
import { type StoreContext, type StoreTx, writeTransaction } from "./storeTx";

export type MailboxRoleValue = "inbox" | "sent" | "drafts" | "trash" | "archive" | "spam" | "starred" | null;

export interface MailboxRow {
  accountId: string;
  id: string;
  name: string;
  role: MailboxRoleValue;
  parentId: string | null;
  unreadCount: number;
  totalCount: number;
  sortOrder: number | null;
  providerData: Record<string, unknown> | null;
}

export interface FolderQueryState {
  queryState: string | null;
  total: number | null;
}

interface MailboxSqlRow {
  account_id: string;
  id: string;
  name: string;
  role: MailboxRoleValue;
  parent_id: string | null;
  unread_count: number;
  total_count: number;
  sort_order: number | null;
  provider_data_json: string | null;
}

const COLUMNS = [
  "account_id",
  "id",
  "name",
  "role",
  "parent_id",
  "unread_count",
  "total_count",
  "sort_order",
  "provider_data_json",
];

// The walk cursors and the backfill mark are not row fields: an upsert leaves them alone.
const UPSERT = `INSERT INTO mailboxes (${COLUMNS.join(", ")}) VALUES (${placeholders(COLUMNS.length)})
  ON CONFLICT(account_id, id) DO UPDATE SET ${COLUMNS.slice(2)
    .map((column) => `${column} = excluded.${column}`)
    .join(", ")}`;

const SELECT = `SELECT ${COLUMNS.join(", ")} FROM mailboxes`;
// SQLite sorts NULL first: folders without a sort order lead, then by name.
const FOLDER_ORDER = "sort_order ASC, name ASC";

const COUNT_MEMBERS =
  "(SELECT COUNT(*) FROM email_mailboxes m WHERE m.account_id = mailboxes.account_id AND m.mailbox_id = mailboxes.id)";
const COUNT_UNREAD = `(SELECT COUNT(*) FROM email_mailboxes m JOIN emails e ON e.account_id = m.account_id AND e.id = m.email_id
  WHERE m.account_id = mailboxes.account_id AND m.mailbox_id = mailboxes.id AND e.is_read = 0)`;
const RECOUNT = `UPDATE mailboxes SET total_count = ${COUNT_MEMBERS}, unread_count = ${COUNT_UNREAD}`;

function toSql(row: MailboxRow): SqlValue[] {
  return [
    row.accountId,
    row.id,
    row.name,
    row.role,
    row.parentId,
    row.unreadCount,
    row.totalCount,
    row.sortOrder,
    row.providerData === null ? null : JSON.stringify(row.providerData),
  ];
}

function fromSql(row: MailboxSqlRow): MailboxRow {
  return {
    accountId: row.account_id,
    id: row.id,
    name: row.name,
    role: row.role,
    parentId: row.parent_id,
    unreadCount: Number(row.unread_count),
    totalCount: Number(row.total_count),
    sortOrder: row.sort_order === null ? null : Number(row.sort_order),
    providerData:
      row.provider_data_json === null
        ? null
        : (JSON.parse(row.provider_data_json) as Record<string, unknown>),
  };
}

/** The folders of each account, with their counts, walk cursors and backfill marks. */
export class MailboxRepo {
  constructor(private readonly store: StoreContext) {}

  upsert(row: MailboxRow): Promise<void> {
    return writeTransaction(this.store, (tx) => this.upsertIn(tx, row));
  }

  async upsertIn(tx: StoreTx, row: MailboxRow): Promise<void> {
    await tx.exec(UPSERT, toSql(row));
    tx.batch.emit({ kind: "mailboxes", accountId: row.accountId, ids: [row.id] });
  }

  upsertMany(rows: readonly MailboxRow[]): Promise<void> {
    if (rows.length === 0) return Promise.resolve();
    return writeTransaction(this.store, async (tx) => {
      for (const row of rows) await this.upsertIn(tx, row);
    });
  }

  private async select(where: string, params: readonly SqlValue[]): Promise<MailboxRow[]> {
    return (await this.store.driver.query<MailboxSqlRow>(`${SELECT} ${where}`, params)).map(fromSql);
  }

  async get(accountId: string, id: string): Promise<MailboxRow | null> {
    const [row] = await this.select("WHERE account_id = ? AND id = ?", [accountId, id]);
    return row ?? null;
  }

  listForAccount(accountId: string): Promise<MailboxRow[]> {
    return this.select(`WHERE account_id = ? ORDER BY ${FOLDER_ORDER}`, [accountId]);
  }

  listAll(): Promise<MailboxRow[]> {
    return this.select(`ORDER BY account_id, ${FOLDER_ORDER}`, []);
  }

  async findByRole(accountId: string, role: Exclude<MailboxRoleValue, null>): Promise<MailboxRow | null> {
    const [row] = await this.select(`WHERE account_id = ? AND role = ? ORDER BY ${FOLDER_ORDER} LIMIT 1`, [
      accountId,
      role,
    ]);
    return row ?? null;
  }

  recomputeCounts(accountId: string, mailboxIds: readonly string[]): Promise<void> {
    if (mailboxIds.length === 0) return Promise.resolve();
    return writeTransaction(this.store, (tx) => this.recomputeCountsIn(tx, accountId, mailboxIds));
  }

  /** Counts from the local membership, so the sidebar agrees with the lists until the next sync. */
  async recomputeCountsIn(tx: StoreTx, accountId: string, mailboxIds: readonly string[]): Promise<void> {
    const ids = [...new Set(mailboxIds)];
    for (const id of ids) await tx.exec(`${RECOUNT} WHERE account_id = ? AND id = ?`, [accountId, id]);
    if (ids.length > 0) tx.batch.emit({ kind: "mailboxes", accountId, ids });
  }

  /** Heals drift at start-up. */
  recomputeAllCountsForAccount(accountId: string): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      const rows = await tx.query<{ id: string }>(
        `UPDATE mailboxes SET total_count = ${COUNT_MEMBERS},
        unread_count = ${COUNT_UNREAD} WHERE account_id = ? RETURNING id`,
        [accountId],
      );
      if (rows.length > 0) tx.batch.emit({ kind: "mailboxes", accountId, ids: rows.map((row) => row.id) });
    });
  }

  /** The account's folders with their membership and index rows. */
  clearForAccount(accountId: string): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await tx.exec("DELETE FROM email_mailboxes WHERE account_id = ?", [accountId]);
      await tx.exec("DELETE FROM folder_id_index WHERE account_id = ?", [accountId]);
      const rows = await tx.query<{ id: string }>("DELETE FROM mailboxes WHERE account_id = ? RETURNING id", [
        accountId,
      ]);
      const ids = rows.map((row) => row.id);
      tx.batch.emit(
        ids.length > 0
          ? { kind: "mailboxes", accountId, ids, deletedIds: ids }
          : { kind: "mailboxes", accountId },
      );
      tx.batch.emit({ kind: "email_mailboxes", accountId });
    });
  }

  /** The server's folder list: each row upserted and the account's other folders deleted, at once. */
  replaceForAccount(accountId: string, rows: readonly MailboxRow[]): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      for (const row of rows) await this.upsertIn(tx, row);
      await this.deleteMissingIn(
        tx,
        accountId,
        rows.map((row) => row.id),
      );
    });
  }

  /**
   * After a fresh folder list: the folders not kept go, with the membership
   * and index rows that point at folders no longer present. Emails stay.
   */
  deleteMissing(accountId: string, keepIds: readonly string[]): Promise<void> {
    return writeTransaction(this.store, (tx) => this.deleteMissingIn(tx, accountId, keepIds));
  }

  async deleteMissingIn(tx: StoreTx, accountId: string, keepIds: readonly string[]): Promise<void> {
    const keep = new Set(keepIds);
    const stored = await tx.query<{ id: string }>("SELECT id FROM mailboxes WHERE account_id = ?", [
      accountId,
    ]);
    const removed = stored.map((row) => row.id).filter((id) => !keep.has(id));
    if (removed.length === 0) return;
    for (const chunk of chunked(removed, 500)) {
      await tx.exec(`DELETE FROM mailboxes WHERE account_id = ? AND id IN (${placeholders(chunk.length)})`, [
        accountId,
        ...chunk,
      ]);
    }
    const gone = "mailbox_id NOT IN (SELECT id FROM mailboxes WHERE account_id = ?)";
    await tx.exec(`DELETE FROM email_mailboxes WHERE account_id = ? AND ${gone}`, [accountId, accountId]);
    await tx.exec(`DELETE FROM folder_id_index WHERE account_id = ? AND ${gone}`, [accountId, accountId]);
    tx.batch.emit({ kind: "mailboxes", accountId, ids: removed, deletedIds: removed });
    tx.batch.emit({ kind: "email_mailboxes", accountId });
  }

  /** Both null when the folder was never walked or does not exist. */
  async getFolderQueryState(accountId: string, mailboxId: string): Promise<FolderQueryState> {
    const [row] = await this.store.driver.query<{
      folder_query_state: string | null;
      folder_total_known: number | null;
    }>("SELECT folder_query_state, folder_total_known FROM mailboxes WHERE account_id = ? AND id = ?", [
      accountId,
      mailboxId,
    ]);
    return {
      queryState: row?.folder_query_state ?? null,
      total: row?.folder_total_known == null ? null : Number(row.folder_total_known),
    };
  }

  /** Cursors steer the next sync only: no event. */
  async setFolderQueryState(
    accountId: string,
    mailboxId: string,
    queryState: string | null,
    total: number | null,
  ): Promise<void> {
    await this.store.driver.exec(
      "UPDATE mailboxes SET folder_query_state = ?, folder_total_known = ? WHERE account_id = ? AND id = ?",
      [queryState, total, accountId, mailboxId],
    );
  }

  /** The next walk starts from the first page. */
  clearFolderQueryState(accountId: string, mailboxId: string): Promise<void> {
    return this.setFolderQueryState(accountId, mailboxId, null, null);
  }

  async getBackfilledThroughAt(accountId: string, mailboxId: string): Promise<number | null> {
    const [row] = await this.store.driver.query<{ backfilled_through_at: number | null }>(
      "SELECT backfilled_through_at FROM mailboxes WHERE account_id = ? AND id = ?",
      [accountId, mailboxId],
    );
    return row?.backfilled_through_at == null ? null : Number(row.backfilled_through_at);
  }

  /** Lowers the mark only, so progress into the past never regresses. No event. */
  async setBackfilledThroughAt(accountId: string, mailboxId: string, throughAt: number): Promise<void> {
    await this.store.driver.exec(
      `UPDATE mailboxes SET backfilled_through_at = MIN(COALESCE(backfilled_through_at, ?), ?)
       WHERE account_id = ? AND id = ?`,
      [throughAt, throughAt, accountId, mailboxId],
    );
  }
}
