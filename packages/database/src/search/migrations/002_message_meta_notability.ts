import type { Migration } from "../../migrator";

export default {
  version: 2,
  sql: "ALTER TABLE message_meta ADD COLUMN notability INTEGER;",
} satisfies Migration;
