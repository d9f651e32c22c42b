import type { Migration } from "./migration";

export default {
  version: 23,
  sql: `
    CREATE TABLE tracked_recipients (
      hash TEXT PRIMARY KEY,
      email TEXT NOT NULL,
      display_name TEXT,
      last_seen_at INTEGER NOT NULL
    );
  `,
} satisfies Migration;
