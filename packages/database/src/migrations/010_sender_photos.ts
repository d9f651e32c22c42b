import type { Migration } from "./migration";

export default {
  version: 10,
  sql: `
    CREATE TABLE sender_photos (
      source TEXT NOT NULL CHECK (source IN ('domain', 'google-person', 'owa-user')),
      key TEXT NOT NULL,
      sha TEXT,
      fetched_at INTEGER NOT NULL,
      PRIMARY KEY (source, key)
    ) WITHOUT ROWID;
    CREATE INDEX idx_sender_photos_fetched_at ON sender_photos(source, fetched_at);
  `,
} satisfies Migration;
