import type { Migration } from "./migration";

export default {
  version: 45,
  sql: `
    DELETE FROM attachments WHERE account_id IN (SELECT id FROM accounts WHERE provider = 'jmap');
    DELETE FROM email_bodies WHERE account_id IN (SELECT id FROM accounts WHERE provider = 'jmap');
    UPDATE emails SET body_hydrated = 0, body_text_stripped = NULL
    WHERE body_hydrated = 1 AND account_id IN (SELECT id FROM accounts WHERE provider = 'jmap');
  `,
} satisfies Migration;
