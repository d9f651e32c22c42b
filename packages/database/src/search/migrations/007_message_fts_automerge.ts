import type { Migration } from "../../migrations/migration";

/**
 * Each indexing transaction adds a small segment to the full-text index. By
 * default four segments of a level are merged into one of the next; sixteen
 * rewrite each document fewer times as the index grows, at no cost to
 * queries at a hundred thousand messages. The setting is stored in the
 * index itself.
 */
export default {
  version: 7,
  sql: "INSERT INTO message_fts(message_fts, rank) VALUES('automerge', 16);",
} satisfies Migration;
