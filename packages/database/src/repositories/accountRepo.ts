import type { AccountRowStore, StoredAccountRow } from "@corvanta/core/models/accountRow";

import type { SqlValue } from "../drivers/types";
import { placeholders } from "./sqlLists";
import { type StoreContext, writeTransaction } from "./storeTx";

// Row columns in table order, beside the row field each one holds (objects as JSON text).
const JSON_COLUMNS = [
  ["settings_json", "settings"],
  ["identities_json", "identities"],
  ["session_json", "session"],
  ["imap_json", "imap"],
  ["smtp_json", "smtp"],
  ["gmail_watch_json", "gmailWatch"],
  ["proton_json", "proton"],
  ["tokens_meta_json", "tokensMeta"],
  ["fastmail_json", "fastmail"],
  ["tuta_json", "tuta"],
  ["icloud_dav_json", "icloudDav"],
] as const;

const COLUMNS = [
  "id",
  "provider",
  "email",
  "display_name",
  "created_at",
  "updated_at",
  "color",
  ...JSON_COLUMNS.map(([column]) => column),
];

interface AccountSqlRow {
  id: string;
  provider: string;
  email: string;
  display_name: string;
  created_at: number;
  updated_at: number;
  color: string | null;
  [jsonColumn: string]: unknown;
}

const jsonText = (value: unknown): string | null =>
  value === undefined || value === null ? null : JSON.stringify(value);

function parseJson(text: unknown): unknown {
  if (typeof text !== "string") return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

function fromSql(sql: AccountSqlRow): StoredAccountRow {
  const json = Object.fromEntries(JSON_COLUMNS.map(([column, field]) => [field, parseJson(sql[column])]));
  return {
    ...(json as Omit<
      StoredAccountRow,
      "id" | "provider" | "email" | "displayName" | "createdAt" | "updatedAt" | "color"
    >),
    settings: (json.settings as StoredAccountRow["settings"] | null) ?? {
      windowSize: 250,
      autoLoadRemoteImages: true,
    },
    identities: Array.isArray(json.identities) ? (json.identities as StoredAccountRow["identities"]) : [],
    id: sql.id,
    provider: sql.provider,
    email: sql.email,
    displayName: sql.display_name,
    createdAt: Number(sql.created_at),
    updatedAt: Number(sql.updated_at),
    color: sql.color ?? null,
  };
}

function toSql(row: StoredAccountRow): SqlValue[] {
  return [
    row.id,
    row.provider,
    row.email,
    row.displayName,
    row.createdAt,
    row.updatedAt,
    row.color ?? null,
    ...JSON_COLUMNS.map(([, field]) => jsonText(row[field])),
  ];
}

const UPSERT = `INSERT INTO accounts (${COLUMNS.join(", ")}) VALUES (${placeholders(COLUMNS.length)})
  ON CONFLICT(id) DO UPDATE SET ${COLUMNS.filter((c) => c !== "id" && c !== "created_at")
    .map((c) => `${c} = excluded.${c}`)
    .join(", ")}`;

/**
 * Tables keyed by an account that no foreign key ties to its row, so the
 * cascade would leave them behind: indexes, the undo journal, tombstones,
 * reminders, event links and the notification rules.
 */
const UNCASCADED_ACCOUNT_TABLES = [
  "folder_id_index",
  "thread_search_rowids",
  "thread_search_versions",
  "mutation_journal",
  "email_delete_tombstones",
  "event_thread_links",
  "scheduled_reminders",
  "notification_rules",
  "notification_device_overrides",
  "account_notification_suggestion_state",
  "account_notification_rule_history",
] as const;

/** The account's largest tables, deleted ahead of the row in slices of this many rows. */
const MESSAGE_DELETE_SLICE = 250;
const SLICED_TABLES = [
  ["folder_id_index", "mailbox_id, email_id"],
  ["emails", "id"],
] as const;

/** The device-local record of each account. */
export class AccountRepo implements AccountRowStore {
  constructor(private readonly store: StoreContext) {}

  upsert(row: StoredAccountRow): Promise<void> {
    return writeTransaction(this.store, async (tx) => {
      await tx.exec(UPSERT, toSql(row));
      tx.batch.emit({ kind: "accounts", accountId: row.id, ids: [row.id] });
    });
  }

  async get(id: string): Promise<StoredAccountRow | null> {
    const [row] = await this.store.driver.query<AccountSqlRow>(
      `SELECT ${COLUMNS.join(", ")} FROM accounts WHERE id = ?`,
      [id],
    );
    return row ? fromSql(row) : null;
  }

  async listAll(): Promise<StoredAccountRow[]> {
    const rows = await this.store.driver.query<AccountSqlRow>(
      `SELECT ${COLUMNS.join(", ")} FROM accounts ORDER BY created_at ASC`,
    );
    return rows.map(fromSql);
  }

  /**
   * The row, the rows keyed by it outside the cascades and, by cascade,
   * everything else of the account. The messages go first in short slices,
   * each its own transaction, so a large account never holds the host's
   * connection (and every other caller) for one long cascade.
   */
  async delete(id: string): Promise<void> {
    for (const [table, key] of SLICED_TABLES) {
      let removed = MESSAGE_DELETE_SLICE;
      while (removed === MESSAGE_DELETE_SLICE) {
        removed = await writeTransaction(this.store, async (tx) => {
          const gone = await tx.query(
            `DELETE FROM ${table} WHERE account_id = ? AND (${key}) IN
               (SELECT ${key} FROM ${table} WHERE account_id = ? LIMIT ?) RETURNING 1`,
            [id, id, MESSAGE_DELETE_SLICE],
          );
          return gone.length;
        });
      }
    }
    return writeTransaction(this.store, async (tx) => {
      // The thread documents first: they are found through the rowid mapping deleted below.
      await tx.exec(
        "DELETE FROM thread_search WHERE rowid IN (SELECT rowid FROM thread_search_rowids WHERE account_id = ?)",
        [id],
      );
      for (const table of UNCASCADED_ACCOUNT_TABLES) {
        await tx.exec(`DELETE FROM ${table} WHERE account_id = ?`, [id]);
      }
      await tx.exec("DELETE FROM mail_rules WHERE scope_account_id = ?", [id]);
      await tx.exec("DELETE FROM accounts WHERE id = ?", [id]);
      tx.batch.emit({ kind: "accounts", accountId: id, deletedIds: [id] });
    });
  }
}
