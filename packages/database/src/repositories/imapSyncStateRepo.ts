import type { ImapSyncState, ImapSyncStateRepo as ImapSyncStateStore } from "@corvanta/core/adapters/imap";

import type { DatabaseDriver } from "../drivers/types";

interface ImapSyncStateSqlRow {
  uid_validity: number;
  highest_mod_seq: string;
  last_synced_at: number;
  last_highest_uid: number | null;
}

/** The IMAP adapter's per-mailbox cursors (table imap_sync_state). */
export class ImapSyncStateRepo implements ImapSyncStateStore {
  constructor(private readonly driver: DatabaseDriver) {}

  async get(accountId: string, mailboxId: string): Promise<ImapSyncState | null> {
    const [row] = await this.driver.query<ImapSyncStateSqlRow>(
      `SELECT uid_validity, highest_mod_seq, last_synced_at, last_highest_uid FROM imap_sync_state
       WHERE account_id = ? AND mailbox_id = ?`,
      [accountId, mailboxId],
    );
    if (!row) return null;
    return {
      accountId,
      mailboxId,
      uidValidity: Number(row.uid_validity),
      // Text, since a mod-sequence may exceed what a double holds exactly.
      highestModSeq: /^\d+$/.test(String(row.highest_mod_seq)) ? BigInt(row.highest_mod_seq) : 0n,
      lastSyncedAt: Number(row.last_synced_at),
      lastHighestUid: row.last_highest_uid === null ? null : Number(row.last_highest_uid),
    };
  }

  async put(state: ImapSyncState): Promise<void> {
    await this.driver.exec(
      `INSERT INTO imap_sync_state (account_id, mailbox_id, uid_validity, highest_mod_seq, last_synced_at, last_highest_uid)
       VALUES (?, ?, ?, ?, ?, ?)
       ON CONFLICT(account_id, mailbox_id) DO UPDATE SET uid_validity = excluded.uid_validity,
         highest_mod_seq = excluded.highest_mod_seq, last_synced_at = excluded.last_synced_at,
         last_highest_uid = excluded.last_highest_uid`,
      [
        state.accountId,
        state.mailboxId,
        state.uidValidity,
        state.highestModSeq.toString(),
        state.lastSyncedAt,
        state.lastHighestUid,
      ],
    );
  }
}
