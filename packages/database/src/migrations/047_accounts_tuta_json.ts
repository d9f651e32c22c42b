import type { Migration } from "./migration";

export default {
  version: 47,
  sql: `
    ALTER TABLE accounts ADD COLUMN tuta_json TEXT;
  `,
} satisfies Migration;
