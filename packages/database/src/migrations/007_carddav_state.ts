import type { Migration } from "./migration";

export default {
  version: 7,
  sql: `
    CREATE TABLE contact_sync_state_dav (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      collection_url TEXT NOT NULL,
      display_name TEXT,
      sync_token TEXT,
      ctag TEXT,
      supports_sync_collection INTEGER NOT NULL DEFAULT 1,
      is_default INTEGER NOT NULL DEFAULT 0,
      last_synced_at INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (account_id, collection_url)
    );
    CREATE INDEX idx_csdav_account ON contact_sync_state_dav(account_id);

    ALTER TABLE contacts ADD COLUMN source_collection_url TEXT;
    ALTER TABLE contacts ADD COLUMN raw_vcard_tail TEXT;
  `,
} satisfies Migration;
