import type { Migration } from "./migration";

export default {
  version: 41,
  sql: `
    CREATE INDEX emails_snoozed_until_idx ON emails(snoozed_until, id) WHERE snoozed_until IS NOT NULL;
  `,
} satisfies Migration;
