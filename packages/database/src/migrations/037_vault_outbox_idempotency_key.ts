import type { Migration } from "./migration";

export default {
  version: 37,
  sql: `
    ALTER TABLE vault_outbox ADD COLUMN idempotency_key TEXT;
    UPDATE vault_outbox SET idempotency_key = lower(hex(randomblob(16))) WHERE idempotency_key IS NULL;
  `,
} satisfies Migration;
