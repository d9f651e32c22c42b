import type { Migration } from "./migration";

export default {
  version: 32,
  sql: `
    CREATE TABLE account_notification_suggestion_state (
      account_id TEXT NOT NULL PRIMARY KEY,
      state TEXT NOT NULL CHECK (state IN ('pending', 'shown', 'accepted', 'dismissed')),
      suggested_template TEXT NOT NULL,
      suggested_tone TEXT NOT NULL,
      decided_at_ms INTEGER
    );
  `,
} satisfies Migration;
