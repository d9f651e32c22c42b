import type { Migration } from "./migration";

export default {
  version: 8,
  sql: `
    ALTER TABLE accounts ADD COLUMN session_json TEXT;
    ALTER TABLE accounts ADD COLUMN imap_json TEXT;
    ALTER TABLE accounts ADD COLUMN smtp_json TEXT;
    ALTER TABLE accounts ADD COLUMN gmail_watch_json TEXT;
    ALTER TABLE accounts ADD COLUMN proton_json TEXT;
    ALTER TABLE accounts ADD COLUMN color TEXT;
  `,
} satisfies Migration;
