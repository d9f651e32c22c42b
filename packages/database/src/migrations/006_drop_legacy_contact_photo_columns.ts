import type { Migration } from "./migration";

export default {
  version: 6,
  sql: `
    ALTER TABLE contacts DROP COLUMN photo_bytes;
    ALTER TABLE contacts DROP COLUMN photo_content_type;
  `,
} satisfies Migration;
