import type { Migration } from "./migration";

export default {
  version: 30,
  sql: `
    DELETE FROM email_mailboxes
    WHERE rowid NOT IN (
      SELECT MIN(rowid) FROM email_mailboxes GROUP BY account_id, email_id, mailbox_id
    );
    CREATE UNIQUE INDEX IF NOT EXISTS ux_email_mailboxes ON email_mailboxes(account_id, email_id, mailbox_id);
  `,
} satisfies Migration;
