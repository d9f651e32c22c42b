import type { Migration } from "./migration";

export default {
  version: 15,
  sql: `
    CREATE VIRTUAL TABLE thread_search USING fts5(
      account_id UNINDEXED,
      thread_id UNINDEXED,
      subject,
      from_addrs,
      to_addrs,
      snippet,
      body,
      tokenize = 'porter unicode61 remove_diacritics 2'
    );

    CREATE TABLE thread_search_versions (
      account_id TEXT NOT NULL,
      thread_id TEXT NOT NULL,
      version INTEGER NOT NULL DEFAULT 0,
      updated_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, thread_id)
    ) WITHOUT ROWID;
  `,
} satisfies Migration;
