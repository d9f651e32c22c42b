import type { Migration } from "./migration";

/**
 * A read change holds, for its undo, only what it writes and what its count
 * shift reads: each message's read flag, snooze and latch. The whole rows
 * it held before made a thousand-message change copy every column of every
 * row (its slowest statements and half the pages it wrote), and its undo
 * put back columns a sync had written meanwhile. Rows held by changes still
 * pending keep those three columns.
 */
export default {
  version: 55,
  sql: `
    CREATE TABLE mutation_journal_read_flags (
      journal_id TEXT NOT NULL,
      seq INTEGER NOT NULL,
      account_id TEXT NOT NULL,
      id TEXT NOT NULL,
      is_read INTEGER NOT NULL,
      snoozed_until INTEGER,
      local_intent_id TEXT,
      PRIMARY KEY (journal_id, seq)
    ) WITHOUT ROWID;
    INSERT INTO mutation_journal_read_flags
      SELECT journal_id, seq, account_id, id, is_read, snoozed_until, local_intent_id
      FROM mutation_journal_email_rows;
    DROP TRIGGER delete_email_rows_with_their_journal_row;
    DROP TABLE mutation_journal_email_rows;
    CREATE TRIGGER delete_read_flags_with_their_journal_row AFTER DELETE ON mutation_journal
    BEGIN
      DELETE FROM mutation_journal_read_flags WHERE journal_id = OLD.id;
    END;
  `,
} satisfies Migration;
