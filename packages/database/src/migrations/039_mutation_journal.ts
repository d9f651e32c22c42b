import type { Migration } from "./migration";

export default {
  version: 39,
  sql: `
    CREATE TABLE mutation_journal (
      id TEXT PRIMARY KEY,
      account_id TEXT NOT NULL,
      kind TEXT NOT NULL,
      undo_snapshot TEXT NOT NULL,
      pending_action_id INTEGER,
      outbox_id INTEGER,
      created_at_ms INTEGER NOT NULL,
      CHECK ((pending_action_id IS NULL) != (outbox_id IS NULL))
    );
    CREATE INDEX mutation_journal_pending_action_idx ON mutation_journal(pending_action_id)
      WHERE pending_action_id IS NOT NULL;
    CREATE INDEX mutation_journal_outbox_idx ON mutation_journal(outbox_id) WHERE outbox_id IS NOT NULL;
    CREATE INDEX mutation_journal_account_idx ON mutation_journal(account_id);
  `,
} satisfies Migration;
