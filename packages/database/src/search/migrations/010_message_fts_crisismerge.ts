import type { Migration } from "../../migrations/migration";

/**
 * A level of the full-text index that reaches the crisis threshold (sixteen
 * segments by default) is merged whole inside the write that filled it, and
 * the level it lands on may follow: with the automerge of sixteen every level
 * ended that way, one insert rewriting most of the index (seconds at a
 * hundred thousand messages). Above the automerge, levels merge a little with
 * each write instead (a few pages per page written). 128 stays clear of the
 * 64 one-page segments that single-message writes gather before their first
 * unit of merge work. Like the automerge, the setting lives in the index's
 * own configuration table, which every reader of the format understands.
 */
export default {
  version: 10,
  sql: "INSERT INTO message_fts(message_fts, rank) VALUES('crisismerge', 128);",
} satisfies Migration;
