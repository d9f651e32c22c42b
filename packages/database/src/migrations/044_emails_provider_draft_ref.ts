import type { Migration } from "./migration";

export default {
  version: 44,
  sql: `
    ALTER TABLE emails ADD COLUMN provider_draft_ref TEXT;
  `,
} satisfies Migration;
