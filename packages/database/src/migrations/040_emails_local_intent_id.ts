import type { Migration } from "./migration";

export default {
  version: 40,
  sql: `
    ALTER TABLE emails ADD COLUMN local_intent_id TEXT;
    CREATE INDEX emails_local_intent_id_idx ON emails(local_intent_id) WHERE local_intent_id IS NOT NULL;
  `,
} satisfies Migration;
