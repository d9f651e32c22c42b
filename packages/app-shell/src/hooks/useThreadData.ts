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
    async () => {
      const db = getDatabase();
      const entries = await Promise.all(
        ids.map(async (id) => [id, await db.emailMailboxes.listMembership(accountId, id)] as const),
      );
      return new Map<string, readonly string[]>(entries);
    },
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
 * Bodies and attachments of the expanded messages, read together; the
 * previous result stays on screen while a new set loads.
 */
export function useStoredContents(accountId: string, emailIds: readonly string[]) {
  const key = [...emailIds].sort().join(",");
  const query = useDbQuery(
    ["email_bodies", accountId, "thread-view", key],
    async () => {
      const db = getDatabase();
      const entries = await Promise.all(
        key.split(",").map(async (id) => {
          const [body, attachments] = await Promise.all([
            db.bodies.get(accountId, id),
            db.attachments.listForEmail(accountId, id),
          ]);
          return [id, { body, attachments }] as const;
        }),
      );
      return new Map<string, StoredContent>(entries);
    },
    { enabled: !!accountId && key !== "" && hasDatabase(), keepPreviousData: true },
  );
  return { contents: query.data ?? null, pending: query.isFetching };
}
