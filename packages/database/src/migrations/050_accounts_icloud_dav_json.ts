import type { Migration } from "./migration";

export default {
  version: 50,
  sql: `
    ALTER TABLE accounts ADD COLUMN icloud_dav_json TEXT;
  `,
} satisfies Migration;
