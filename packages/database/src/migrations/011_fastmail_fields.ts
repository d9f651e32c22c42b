import type { Migration } from "./migration";

export default {
  version: 11,
  sql: `
    ALTER TABLE accounts ADD COLUMN fastmail_json TEXT;
  `,
} satisfies Migration;
