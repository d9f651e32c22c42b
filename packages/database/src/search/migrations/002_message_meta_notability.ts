import type { Migration } from "../../migrations/migration";

export default {
  version: 2,
  sql: "ALTER TABLE message_meta ADD COLUMN notability INTEGER;",
} satisfies Migration;
