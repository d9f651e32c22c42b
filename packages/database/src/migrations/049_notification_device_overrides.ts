import type { Migration } from "./migration";

export default {
  version: 49,
  sql: `
    CREATE TABLE notification_device_overrides (
      account_id TEXT NOT NULL PRIMARY KEY,
      mode TEXT NOT NULL CHECK (mode IN ('on', 'off')),
      updated_at_ms INTEGER NOT NULL
    );
  `,
} satisfies Migration;
