import type { Migration } from "./migration";

export default {
  version: 24,
  sql: `
    ALTER TABLE emails ADD COLUMN categories TEXT;
  `,
} satisfies Migration;
