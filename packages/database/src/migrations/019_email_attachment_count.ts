import type { Migration } from "./migration";

export default {
  version: 19,
  sql: `
    ALTER TABLE emails ADD COLUMN attachment_count INTEGER;
  `,
} satisfies Migration;
