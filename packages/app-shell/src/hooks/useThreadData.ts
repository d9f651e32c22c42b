import { useMemo } from "react";

import type { EmailRow } from "@corvanta/core/models/emailRow";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";
import type { AttachmentRow } from "@corvanta/database/repositories/attachmentRepo";
import type { EmailBody } from "@corvanta/database/repositories/bodyRepo";

import { useDbQuery } from "./useDbQuery";
import { useMailboxesForAccount } from "./useMailReads";

const NO_ROWS: readonly EmailRow[] = Object.freeze([]);

/** The thread's stored messages, in any folder, with each one's mailbox ids once they are read. */
export function useThreadRows(accountId: string, threadId: string) {
  const enabled = !!accountId && !!threadId && hasDatabase();
  const rows = useDbQuery(
    ["emails", accountId, "thread-view", threadId],
    () => getDatabase().emails.listByThreads(accountId, [threadId]),
    { enabled, keepPreviousData: true },
  );
  const ids = useMemo(() => (rows.data ?? NO_ROWS).map((row) => row.id).sort(), [rows.data]);
  const memberships = useDbQuery(
    ["email_mailboxes", accountId, "thread-view", threadId, ids.join(",")],
    (): Promise<ReadonlyMap<string, readonly string[]>> =>
      getDatabase().emailMailboxes.listMemberships(accountId, ids),
    { enabled: enabled && ids.length > 0 },
  );
  const { mailboxes } = useMailboxesForAccount(accountId);
  return { rows: rows.data ?? NO_ROWS, memberships: memberships.data ?? null, mailboxes };
}

export interface StoredContent {
  body: EmailBody | null;
  attachments: readonly AttachmentRow[];
}

/**
 * Bodies and attachments of the expanded messages, in one read of each for
 * the whole set; the previous result stays on screen while a new set loads.
 */
export function useStoredContents(accountId: string, emailIds: readonly string[]) {
  const key = [...emailIds].sort().join(",");
  const query = useDbQuery(
    ["email_bodies", accountId, "thread-view", key],
    async () => {
      const db = getDatabase();
      const ids = key.split(",");
      const [bodies, attachments] = await Promise.all([
        db.bodies.getMany(accountId, ids),
        db.attachments.listForEmails(accountId, ids),
      ]);
      return new Map<string, StoredContent>(
        ids.map((id) => [id, { body: bodies.get(id) ?? null, attachments: attachments.get(id) ?? [] }]),
      );
    },
    { enabled: !!accountId && key !== "" && hasDatabase(), keepPreviousData: true },
  );
  return { contents: query.data ?? null, pending: query.isFetching };
}
