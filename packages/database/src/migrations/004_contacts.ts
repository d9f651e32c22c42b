import type { Migration } from "./migration";

export default {
  version: 4,
  sql: `
    CREATE TABLE contacts (
      account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
      id TEXT NOT NULL,
      display_name TEXT NOT NULL,
      first_name TEXT,
      last_name TEXT,
      nickname TEXT,
      organization_json TEXT,
      has_photo INTEGER NOT NULL DEFAULT 0,
      photo_bytes BLOB,
      photo_content_type TEXT,
      photo_fetched_at INTEGER,
      notes TEXT,
      birthday_json TEXT,
      labels_json TEXT NOT NULL DEFAULT '[]',
      etag TEXT NOT NULL,
      updated_at INTEGER NOT NULL,
      PRIMARY KEY (account_id, id)
    );
    CREATE INDEX idx_contacts_account ON contacts(account_id);
    CREATE INDEX idx_contacts_name ON contacts(account_id, display_name COLLATE NOCASE);

    CREATE TABLE contact_emails (
      account_id TEXT NOT NULL,
      contact_id TEXT NOT NULL,
      email TEXT NOT NULL,
      label TEXT,
      is_primary INTEGER NOT NULL DEFAULT 0,
      sort_order INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (account_id, contact_id, email),
      FOREIGN KEY (account_id, contact_id) REFERENCES contacts(account_id, id) ON DELETE CASCADE
    );
    CREATE INDEX idx_contact_emails_email ON contact_emails(email COLLATE NOCASE);

    CREATE TABLE contact_phones (
      account_id TEXT NOT NULL,
      contact_id TEXT NOT NULL,
      phone TEXT NOT NULL,
      label TEXT,
      sort_order INTEGER NOT NULL DEFAULT 0,
      PRIMARY KEY (account_id, contact_id, phone),
      FOREIGN KEY (account_id, contact_id) REFERENCES contacts(account_id, id) ON DELETE CASCADE
    );

    CREATE TABLE contact_addresses (
      account_id TEXT NOT NULL,
      contact_id TEXT NOT NULL,
      slot INTEGER NOT NULL,
      street TEXT,
      city TEXT,
      region TEXT,
      postal_code TEXT,
      country TEXT,
      label TEXT,
      formatted TEXT,
      PRIMARY KEY (account_id, contact_id, slot),
      FOREIGN KEY (account_id, contact_id) REFERENCES contacts(account_id, id) ON DELETE CASCADE
    );

    CREATE TABLE contact_sync_state (
      account_id TEXT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
      sync_token TEXT,
      last_synced_at INTEGER
    );
  `,
} satisfies Migration;
