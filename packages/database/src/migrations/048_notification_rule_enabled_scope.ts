import type { Migration } from "./migration";

export default {
  version: 48,
  sql: `
    ALTER TABLE notification_rules ADD COLUMN enabled INTEGER;
    ALTER TABLE notification_rules ADD COLUMN notify_scope TEXT;
  `,
} satisfies Migration;
