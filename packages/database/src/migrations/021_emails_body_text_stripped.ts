import type { Migration } from "./migration";

export default {
  version: 21,
  sql: `
    ALTER TABLE emails ADD COLUMN body_text_stripped TEXT;
  `,
} satisfies Migration;
