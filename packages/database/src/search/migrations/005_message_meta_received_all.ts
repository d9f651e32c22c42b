import type { Migration } from "../../migrations/migration";

/**
 * A search across every account filters on flags, dates or roles without an
 * account id, so the per-account received-time index cannot serve its
 * newest-first order: without this index each such query sorts every row.
 */
export default {
  version: 5,
  sql: "CREATE INDEX idx_meta_received_all ON message_meta(received_at DESC);",
} satisfies Migration;
