import { dropCachedEmail, invalidateMailboxes, removeFromLists } from "./cachePrediction";
import { withCountShift } from "./folderCounts";
import type { PermanentlyDeleteIntent } from "./intents";
import {
  type StoredRow,
  emailSnapshot,
  membershipSnapshot,
  readEmailRowOrThrow,
  readMemberships,
  shortId,
} from "./mailRows";
import type { Mutation } from "./mutation";
import type { RowSnapshot } from "./mutationStore";
import { enqueuePendingOp } from "./remoteWork";

export const PermanentlyDeleteMutation: Mutation<PermanentlyDeleteIntent> = {
  kind: "permanent_delete",
  describe: (intent) => `Permanently delete email ${shortId(intent.emailId)}`,
  predictCache(intent, qc) {
    removeFromLists(qc, intent.accountId, null, [intent.emailId]);
    dropCachedEmail(qc, intent.accountId, intent.emailId);
    invalidateMailboxes(qc, intent.accountId);
  },
  async applyLocal(intent, tx, { now }) {
    const { accountId, emailId } = intent;
    const row = await readEmailRowOrThrow(tx, "PermanentlyDeleteMutation", accountId, emailId);
    const memberships = await readMemberships(tx, accountId, emailId);
    const byEmail = [accountId, emailId];
    const bodies = await tx.query<StoredRow>(
      "SELECT * FROM email_bodies WHERE account_id = ? AND email_id = ?",
      byEmail,
    );
    const attachments = await tx.query<StoredRow>(
      "SELECT * FROM attachments WHERE account_id = ? AND email_id = ? ORDER BY id",
      byEmail,
    );
    await withCountShift(tx, accountId, [emailId], async () => {
      await tx.exec("DELETE FROM folder_id_index WHERE account_id = ? AND email_id = ?", byEmail);
      // The membership, body and attachment rows go with it by cascade.
      await tx.exec("DELETE FROM emails WHERE account_id = ? AND id = ?", byEmail);
      // A sync that still lists the message must not bring it back.
      await tx.exec(
        "INSERT OR REPLACE INTO email_delete_tombstones (account_id, email_id, created_at) VALUES (?, ?, ?)",
        [accountId, emailId, now],
      );
    });
    tx.batch.emit({
      kind: "emails",
      accountId,
      ids: [emailId],
      deletedIds: [emailId],
      deletedThreadIds: [String(row.thread_id)],
    });
    const rowSnapshots: RowSnapshot[] = [
      {
        table: "email_delete_tombstones",
        primaryKey: { account_id: accountId, email_id: emailId },
        before: null,
      },
      ...attachments.map((attachment) => ({
        table: "attachments",
        primaryKey: { account_id: accountId, email_id: emailId, id: String(attachment.id) },
        before: attachment,
      })),
      ...memberships.map((mailboxId) => membershipSnapshot(accountId, emailId, mailboxId, true)),
      ...bodies.map((body) => ({
        table: "email_bodies",
        primaryKey: { account_id: accountId, email_id: emailId },
        before: body,
      })),
      emailSnapshot(accountId, emailId, row),
    ];
    return { rowSnapshots };
  },
  enqueueRemote: (intent, tx, { db }) =>
    enqueuePendingOp(tx, db, intent.accountId, {
      op: "permanent_delete",
      payload: { emailIds: [intent.emailId] },
    }),
};
