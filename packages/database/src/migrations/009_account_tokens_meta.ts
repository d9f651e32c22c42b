import type { Migration } from "./migration";

export default {
  version: 9,
  sql: `
    ALTER TABLE accounts ADD COLUMN tokens_meta_json TEXT;
  `,
} satisfies Migration;
