import type { Migration } from "./migration";

export default {
  version: 29,
  sql: `
    CREATE TABLE vault_outbox (
      key TEXT PRIMARY KEY,
      op TEXT NOT NULL,
      mutation_json TEXT NOT NULL,
      enqueued_at INTEGER NOT NULL,
      attempts INTEGER NOT NULL DEFAULT 0
    );
  `,
} satisfies Migration;
