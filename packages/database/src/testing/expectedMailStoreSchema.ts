import type { IndexShape, SchemaSnapshot, TableShape } from "./schemaSnapshot";

/**
 * The mail store's complete schema, written out by hand from the format's
 * description (never from the migrations), so a test catches a migration that
 * drifts from it: a column out of order, a lost default, a missing index.
 */

const NN = "NOT NULL";
const CASCADE_ACCOUNT = "(account_id) -> accounts(id) ON DELETE CASCADE";
const CASCADE_EMAIL = "(account_id, email_id) -> emails(account_id, id) ON DELETE CASCADE";
const CASCADE_CONTACT = "(account_id, contact_id) -> contacts(account_id, id) ON DELETE CASCADE";
const CASCADE_SHARED_CALENDAR = "(calendar_id) -> shared_calendars(id) ON DELETE CASCADE";

function table(
  columns: string[],
  primaryKey: string[],
  foreignKeys: string[] = [],
  kind: TableShape["kind"] = "rowid",
): TableShape {
  return { kind, columns, primaryKey, foreignKeys: [...foreignKeys].sort() };
}

function index(tableName: string, columns: string, where?: string, unique = false): IndexShape {
  return { table: tableName, columns, unique, ...(where ? { where } : {}) };
}

const tables: Record<string, TableShape> = {
  schema_version: table(["version INTEGER", `applied_at INTEGER ${NN}`], ["version"]),

  accounts: table(
    [
      "id TEXT",
      `provider TEXT ${NN}`,
      `email TEXT ${NN}`,
      `display_name TEXT ${NN}`,
      `settings_json TEXT ${NN} DEFAULT '{}'`,
      `identities_json TEXT ${NN} DEFAULT '[]'`,
      `created_at INTEGER ${NN}`,
      `updated_at INTEGER ${NN}`,
      "session_json TEXT",
      "imap_json TEXT",
      "smtp_json TEXT",
      "gmail_watch_json TEXT",
      "proton_json TEXT",
      "color TEXT",
      "tokens_meta_json TEXT",
      "fastmail_json TEXT",
      "tuta_json TEXT",
      "icloud_dav_json TEXT",
    ],
    ["id"],
  ),

  mailboxes: table(
    [
      `account_id TEXT ${NN}`,
      `id TEXT ${NN}`,
      `name TEXT ${NN}`,
      "role TEXT",
      "parent_id TEXT",
      `unread_count INTEGER ${NN} DEFAULT 0`,
      `total_count INTEGER ${NN} DEFAULT 0`,
      "sort_order INTEGER",
      "provider_data_json TEXT",
      "folder_query_state TEXT",
      "folder_total_known INTEGER",
      "backfilled_through_at INTEGER",
    ],
    ["account_id", "id"],
    [CASCADE_ACCOUNT],
  ),

  emails: table(
    [
      `account_id TEXT ${NN}`,
      `id TEXT ${NN}`,
      `thread_id TEXT ${NN}`,
      "message_id TEXT",
      "in_reply_to TEXT",
      `references_json TEXT ${NN} DEFAULT '[]'`,
      `from_json TEXT ${NN}`,
      `to_json TEXT ${NN} DEFAULT '[]'`,
      `cc_json TEXT ${NN} DEFAULT '[]'`,
      `bcc_json TEXT ${NN} DEFAULT '[]'`,
      `reply_to_json TEXT ${NN} DEFAULT '[]'`,
      `subject TEXT ${NN} DEFAULT ''`,
      `preview TEXT ${NN} DEFAULT ''`,
      `received_at INTEGER ${NN}`,
      `sent_at INTEGER ${NN}`,
      `size INTEGER ${NN} DEFAULT 0`,
      `is_read INTEGER ${NN} DEFAULT 0`,
      `is_starred INTEGER ${NN} DEFAULT 0`,
      `is_draft INTEGER ${NN} DEFAULT 0`,
      "snoozed_until INTEGER",
      "scheduled_send_at INTEGER",
      `headers_json TEXT ${NN} DEFAULT '{}'`,
      `body_hydrated INTEGER ${NN} DEFAULT 0`,
      `last_synced_at INTEGER ${NN}`,
      "attachment_count INTEGER",
      "notability INTEGER",
      "body_text_stripped TEXT",
      "categories TEXT",
      `reply_later INTEGER ${NN} DEFAULT 0`,
      `pinned INTEGER ${NN} DEFAULT 0`,
      "local_intent_id TEXT",
      "provider_draft_ref TEXT",
    ],
    ["account_id", "id"],
    [CASCADE_ACCOUNT],
  ),

  email_bodies: table(
    [
      `account_id TEXT ${NN}`,
      `email_id TEXT ${NN}`,
      `body_text TEXT ${NN} DEFAULT ''`,
      `body_html TEXT ${NN} DEFAULT ''`,
    ],
    ["account_id", "email_id"],
    [CASCADE_EMAIL],
  ),

  email_mailboxes: table(
    [`account_id TEXT ${NN}`, `email_id TEXT ${NN}`, `mailbox_id TEXT ${NN}`],
    ["account_id", "email_id", "mailbox_id"],
    [CASCADE_EMAIL],
  ),

  folder_id_index: table(
    [
      `account_id TEXT ${NN}`,
      `mailbox_id TEXT ${NN}`,
      `email_id TEXT ${NN}`,
      `sort_received_at INTEGER ${NN}`,
      `observed_at INTEGER ${NN}`,
    ],
    ["account_id", "mailbox_id", "email_id"],
    [],
    "without rowid",
  ),

  attachments: table(
    [
      `account_id TEXT ${NN}`,
      `email_id TEXT ${NN}`,
      `id TEXT ${NN}`,
      `filename TEXT ${NN} DEFAULT ''`,
      `content_type TEXT ${NN}`,
      `size INTEGER ${NN} DEFAULT 0`,
      `inline INTEGER ${NN} DEFAULT 0`,
      "content_id TEXT",
      "blob_ref TEXT",
    ],
    ["account_id", "email_id", "id"],
    [CASCADE_EMAIL],
  ),

  blobs: table(
    [
      "id TEXT",
      `content_type TEXT ${NN}`,
      `size INTEGER ${NN}`,
      "bytes BLOB",
      "file_path TEXT",
      `created_at INTEGER ${NN}`,
      `last_accessed_at INTEGER ${NN}`,
      `ref_count INTEGER ${NN} DEFAULT 0`,
    ],
    ["id"],
  ),

  remote_image_cache: table(
    [
      `account_id TEXT ${NN}`,
      `url TEXT ${NN}`,
      `blob_ref TEXT ${NN}`,
      `fetched_at INTEGER ${NN}`,
      `last_accessed_at INTEGER ${NN}`,
    ],
    ["account_id", "url"],
    [CASCADE_ACCOUNT, "(blob_ref) -> blobs(id) ON DELETE CASCADE"],
  ),

  sync_state: table(
    [`account_id TEXT ${NN}`, `mailbox_id TEXT ${NN}`, "cursor TEXT", "last_synced_at INTEGER"],
    ["account_id", "mailbox_id"],
    [CASCADE_ACCOUNT],
  ),

  imap_sync_state: table(
    [
      `account_id TEXT ${NN}`,
      `mailbox_id TEXT ${NN}`,
      `uid_validity INTEGER ${NN}`,
      `highest_mod_seq TEXT ${NN} DEFAULT '0'`,
      `last_synced_at INTEGER ${NN}`,
      "last_highest_uid INTEGER",
    ],
    ["account_id", "mailbox_id"],
    [CASCADE_ACCOUNT],
    "without rowid",
  ),

  pending_actions: table(
    [
      "id INTEGER",
      `account_id TEXT ${NN}`,
      `op TEXT ${NN}`,
      `payload_json TEXT ${NN}`,
      `status TEXT ${NN} DEFAULT 'pending'`,
      `attempts INTEGER ${NN} DEFAULT 0`,
      "last_attempt_at INTEGER",
      "last_error TEXT",
      "blocked_by_action_id INTEGER",
      "result_json TEXT",
      `created_at INTEGER ${NN}`,
    ],
    ["id"],
    [CASCADE_ACCOUNT, "(blocked_by_action_id) -> pending_actions(id) ON DELETE CASCADE"],
  ),

  outbox: table(
    [
      "id INTEGER",
      `account_id TEXT ${NN}`,
      `draft_json TEXT ${NN}`,
      "scheduled_send_at INTEGER",
      `status TEXT ${NN} DEFAULT 'pending'`,
      `attempts INTEGER ${NN} DEFAULT 0`,
      "last_attempt_at INTEGER",
      "last_error TEXT",
      `created_at INTEGER ${NN}`,
    ],
    ["id"],
    [CASCADE_ACCOUNT],
  ),

  mutation_journal_read_flags: table(
    [
      `journal_id TEXT ${NN}`,
      `seq INTEGER ${NN}`,
      `account_id TEXT ${NN}`,
      `id TEXT ${NN}`,
      `is_read INTEGER ${NN}`,
      "snoozed_until INTEGER",
      "local_intent_id TEXT",
    ],
    ["journal_id", "seq"],
    [],
    "without rowid",
  ),

  mutation_journal: table(
    [
      "id TEXT",
      `account_id TEXT ${NN}`,
      `kind TEXT ${NN}`,
      `undo_snapshot TEXT ${NN}`,
      "pending_action_id INTEGER",
      "outbox_id INTEGER",
      `created_at_ms INTEGER ${NN}`,
    ],
    ["id"],
  ),

  email_delete_tombstones: table(
    [`account_id TEXT ${NN}`, `email_id TEXT ${NN}`, `created_at INTEGER ${NN}`],
    ["account_id", "email_id"],
  ),

  thread_search: table(
    ["account_id", "thread_id", "subject", "from_addrs", "to_addrs", "snippet", "body"],
    [],
    [],
    "virtual",
  ),

  thread_search_versions: table(
    [
      `account_id TEXT ${NN}`,
      `thread_id TEXT ${NN}`,
      `version INTEGER ${NN} DEFAULT 0`,
      `updated_at INTEGER ${NN}`,
    ],
    ["account_id", "thread_id"],
    [],
    "without rowid",
  ),

  thread_search_rowids: table(["rowid INTEGER", `account_id TEXT ${NN}`, `thread_id TEXT ${NN}`], ["rowid"]),

  calendars: table(
    [
      `account_id TEXT ${NN}`,
      `id TEXT ${NN}`,
      `summary TEXT ${NN}`,
      "description TEXT",
      `color TEXT ${NN}`,
      `access_role TEXT ${NN}`,
      `is_primary INTEGER ${NN} DEFAULT 0`,
      `time_zone TEXT ${NN}`,
      "sync_token TEXT",
      "last_synced_at INTEGER",
      "ctag TEXT",
      "supports_sync_collection INTEGER",
      `enabled INTEGER ${NN} DEFAULT 1`,
      "default_reminders_json TEXT",
    ],
    ["account_id", "id"],
    [CASCADE_ACCOUNT],
  ),

  events: table(
    [
      `account_id TEXT ${NN}`,
      `calendar_id TEXT ${NN}`,
      `id TEXT ${NN}`,
      `summary TEXT ${NN}`,
      "description TEXT",
      "location TEXT",
      `start_at INTEGER ${NN}`,
      `end_at INTEGER ${NN}`,
      `is_all_day INTEGER ${NN} DEFAULT 0`,
      `time_zone TEXT ${NN}`,
      "recurrence_rule TEXT",
      "recurring_event_id TEXT",
      `status TEXT ${NN}`,
      `visibility TEXT ${NN} DEFAULT 'default'`,
      "organizer_email TEXT",
      "organizer_name TEXT",
      "conferencing TEXT",
      `etag TEXT ${NN}`,
      `updated_at INTEGER ${NN}`,
      "source_href TEXT",
      "raw_ical_tail TEXT",
      "ical_uid TEXT",
      "reminders_json TEXT",
    ],
    ["account_id", "id"],
    ["(account_id, calendar_id) -> calendars(account_id, id) ON DELETE CASCADE"],
  ),

  event_attendees: table(
    [
      `account_id TEXT ${NN}`,
      `event_id TEXT ${NN}`,
      `email TEXT ${NN}`,
      "display_name TEXT",
      `response_status TEXT ${NN}`,
      `is_organizer INTEGER ${NN} DEFAULT 0`,
      `is_optional INTEGER ${NN} DEFAULT 0`,
      `is_resource INTEGER ${NN} DEFAULT 0`,
      `is_self INTEGER ${NN} DEFAULT 0`,
    ],
    ["account_id", "event_id", "email"],
    ["(account_id, event_id) -> events(account_id, id) ON DELETE CASCADE"],
  ),

  contacts: table(
    [
      `account_id TEXT ${NN}`,
      `id TEXT ${NN}`,
      `display_name TEXT ${NN}`,
      "first_name TEXT",
      "last_name TEXT",
      "nickname TEXT",
      "organization_json TEXT",
      `has_photo INTEGER ${NN} DEFAULT 0`,
      "photo_fetched_at INTEGER",
      "notes TEXT",
      "birthday_json TEXT",
      `labels_json TEXT ${NN} DEFAULT '[]'`,
      `etag TEXT ${NN}`,
      `updated_at INTEGER ${NN}`,
      "photo_sha TEXT",
      "source_collection_url TEXT",
      "raw_vcard_tail TEXT",
    ],
    ["account_id", "id"],
    [CASCADE_ACCOUNT, "(photo_sha) -> blobs(id)"],
  ),

  contact_emails: table(
    [
      `account_id TEXT ${NN}`,
      `contact_id TEXT ${NN}`,
      `email TEXT ${NN}`,
      "label TEXT",
      `is_primary INTEGER ${NN} DEFAULT 0`,
      `sort_order INTEGER ${NN} DEFAULT 0`,
    ],
    ["account_id", "contact_id", "email"],
    [CASCADE_CONTACT],
  ),

  contact_phones: table(
    [
      `account_id TEXT ${NN}`,
      `contact_id TEXT ${NN}`,
      `phone TEXT ${NN}`,
      "label TEXT",
      `sort_order INTEGER ${NN} DEFAULT 0`,
    ],
    ["account_id", "contact_id", "phone"],
    [CASCADE_CONTACT],
  ),

  contact_addresses: table(
    [
      `account_id TEXT ${NN}`,
      `contact_id TEXT ${NN}`,
      `slot INTEGER ${NN}`,
      "street TEXT",
      "city TEXT",
      "region TEXT",
      "postal_code TEXT",
      "country TEXT",
      "label TEXT",
      "formatted TEXT",
    ],
    ["account_id", "contact_id", "slot"],
    [CASCADE_CONTACT],
  ),

  contact_sync_state: table(
    ["account_id TEXT", "sync_token TEXT", "last_synced_at INTEGER"],
    ["account_id"],
    [CASCADE_ACCOUNT],
  ),

  contact_sync_state_dav: table(
    [
      `account_id TEXT ${NN}`,
      `collection_url TEXT ${NN}`,
      "display_name TEXT",
      "sync_token TEXT",
      "ctag TEXT",
      `supports_sync_collection INTEGER ${NN} DEFAULT 1`,
      `is_default INTEGER ${NN} DEFAULT 0`,
      `last_synced_at INTEGER ${NN} DEFAULT 0`,
      `enabled INTEGER ${NN} DEFAULT 1`,
    ],
    ["account_id", "collection_url"],
    [CASCADE_ACCOUNT],
  ),

  sender_photos: table(
    [`source TEXT ${NN}`, `key TEXT ${NN}`, "sha TEXT", `fetched_at INTEGER ${NN}`],
    ["source", "key"],
    [],
    "without rowid",
  ),

  sender_permissions: table(
    [
      `account_id TEXT ${NN}`,
      `email TEXT ${NN}`,
      `feature TEXT ${NN}`,
      `value TEXT ${NN}`,
      `decided_at INTEGER ${NN}`,
    ],
    ["account_id", "email", "feature"],
    [CASCADE_ACCOUNT],
    "without rowid",
  ),

  tracked_recipients: table(
    ["hash TEXT", `email TEXT ${NN}`, "display_name TEXT", `last_seen_at INTEGER ${NN}`],
    ["hash"],
  ),

  email_templates: table(
    [
      "id TEXT",
      `name TEXT ${NN}`,
      `subject TEXT ${NN} DEFAULT ''`,
      `body_html TEXT ${NN} DEFAULT ''`,
      `body_text TEXT ${NN} DEFAULT ''`,
      "shortcut TEXT",
      `created_at INTEGER ${NN}`,
      `updated_at INTEGER ${NN}`,
    ],
    ["id"],
  ),

  event_thread_links: table(
    [
      `account_id TEXT ${NN}`,
      `event_id TEXT ${NN}`,
      `thread_id TEXT ${NN}`,
      `source TEXT ${NN} DEFAULT 'manual'`,
      "source_email_id TEXT",
      `created_at INTEGER ${NN}`,
    ],
    ["account_id", "event_id", "thread_id"],
  ),

  vault_outbox: table(
    [
      "key TEXT",
      `op TEXT ${NN}`,
      `mutation_json TEXT ${NN}`,
      `enqueued_at INTEGER ${NN}`,
      `attempts INTEGER ${NN} DEFAULT 0`,
      "idempotency_key TEXT",
    ],
    ["key"],
  ),

  scheduled_reminders: table(
    [
      `account_id TEXT ${NN}`,
      `event_id TEXT ${NN}`,
      `occurrence_start_ms INTEGER ${NN}`,
      `reminder_key TEXT ${NN}`,
      `fire_at_ms INTEGER ${NN}`,
      `native_id TEXT ${NN}`,
      `payload_hash TEXT ${NN}`,
      `scheduled_at_ms INTEGER ${NN}`,
    ],
    ["account_id", "event_id", "occurrence_start_ms", "reminder_key"],
  ),

  notification_rules: table(
    [
      `account_id TEXT ${NN}`,
      `template_id TEXT ${NN}`,
      `tone_id TEXT ${NN}`,
      "custom_schedule_json TEXT",
      "custom_tone_json TEXT",
      "accent_color TEXT",
      `updated_at_ms INTEGER ${NN}`,
      "enabled INTEGER",
      "notify_scope TEXT",
    ],
    ["account_id"],
  ),

  notification_rules_meta: table([`id TEXT ${NN} DEFAULT 'meta'`, "sleep_dismissed_at_ms INTEGER"], ["id"]),

  notification_device_overrides: table(
    [`account_id TEXT ${NN}`, `mode TEXT ${NN}`, `updated_at_ms INTEGER ${NN}`],
    ["account_id"],
  ),

  account_notification_suggestion_state: table(
    [
      `account_id TEXT ${NN}`,
      `state TEXT ${NN}`,
      `suggested_template TEXT ${NN}`,
      `suggested_tone TEXT ${NN}`,
      "decided_at_ms INTEGER",
    ],
    ["account_id"],
  ),

  account_notification_rule_history: table(
    [
      "id INTEGER",
      `account_id TEXT ${NN}`,
      `change_kind TEXT ${NN}`,
      "rule_json TEXT",
      "source_device_id TEXT",
      "source_device_label TEXT",
      `written_at_ms INTEGER ${NN}`,
    ],
    ["id"],
  ),

  mobile_drafts: table(
    [
      "account_id TEXT",
      `to_json TEXT ${NN} DEFAULT '[]'`,
      `cc_json TEXT ${NN} DEFAULT '[]'`,
      `bcc_json TEXT ${NN} DEFAULT '[]'`,
      `attachments_json TEXT ${NN} DEFAULT '[]'`,
      `subject TEXT ${NN} DEFAULT ''`,
      `body TEXT ${NN} DEFAULT ''`,
      `updated_at INTEGER ${NN}`,
    ],
    ["account_id"],
    [CASCADE_ACCOUNT],
  ),

  mail_rules: table(
    [
      "id TEXT",
      `name TEXT ${NN}`,
      `priority INTEGER ${NN} DEFAULT 100`,
      `enabled INTEGER ${NN} DEFAULT 1`,
      "scope_account_id TEXT",
      `conditions TEXT ${NN}`,
      `actions TEXT ${NN}`,
      `home TEXT ${NN} DEFAULT 'local'`,
      `created_at INTEGER ${NN}`,
      `updated_at INTEGER ${NN}`,
    ],
    ["id"],
  ),

  shared_calendars: table(
    [
      "id TEXT",
      `owner_user_id TEXT ${NN}`,
      `meta_ciphertext TEXT ${NN}`,
      `cek_version INTEGER ${NN} DEFAULT 1`,
      "etag TEXT",
      `created_at INTEGER ${NN}`,
      `updated_at INTEGER ${NN}`,
    ],
    ["id"],
  ),

  shared_calendar_events: table(
    [
      `calendar_id TEXT ${NN}`,
      `id TEXT ${NN}`,
      `ciphertext TEXT ${NN}`,
      `cek_version INTEGER ${NN}`,
      `start_at INTEGER ${NN}`,
      `end_at INTEGER ${NN}`,
      "etag TEXT",
      `updated_at INTEGER ${NN}`,
    ],
    ["calendar_id", "id"],
    [CASCADE_SHARED_CALENDAR],
  ),

  shared_calendar_keys: table(
    [
      `calendar_id TEXT ${NN}`,
      `member_user_id TEXT ${NN}`,
      `wrapped_cek TEXT ${NN}`,
      `cek_version INTEGER ${NN}`,
      `added_at INTEGER ${NN}`,
    ],
    ["calendar_id", "member_user_id", "cek_version"],
    [CASCADE_SHARED_CALENDAR],
  ),
};

const indexes: Record<string, IndexShape> = {
  idx_mailboxes_account_role: index("mailboxes", "account_id, role", "role IS NOT NULL"),

  idx_emails_thread: index("emails", "account_id, thread_id"),
  idx_emails_received: index("emails", "account_id, received_at DESC"),
  idx_emails_starred: index("emails", "account_id, is_starred", "is_starred = 1"),
  idx_emails_notability: index("emails", "notability", "notability IS NOT NULL"),
  idx_emails_reply_later: index("emails", "account_id, reply_later", "reply_later = 1"),
  idx_emails_pinned: index("emails", "account_id, pinned", "pinned = 1"),
  emails_local_intent_id_idx: index("emails", "local_intent_id", "local_intent_id IS NOT NULL"),
  emails_snoozed_until_idx: index("emails", "snoozed_until, id", "snoozed_until IS NOT NULL"),

  idx_email_mailboxes_mailbox: index("email_mailboxes", "account_id, mailbox_id"),
  ux_email_mailboxes: index("email_mailboxes", "account_id, email_id, mailbox_id", undefined, true),
  idx_folder_id_index_order: index("folder_id_index", "account_id, mailbox_id, sort_received_at, email_id"),
  idx_attachments_blob: index("attachments", "blob_ref", "blob_ref IS NOT NULL"),
  idx_blobs_last_accessed: index("blobs", "last_accessed_at"),
  idx_blobs_zero_refs: index("blobs", "ref_count", "ref_count = 0"),
  idx_remote_image_last: index("remote_image_cache", "last_accessed_at"),
  idx_pending_account_status: index("pending_actions", "account_id, status"),
  idx_outbox_account_status: index("outbox", "account_id, status"),
  idx_outbox_scheduled: index("outbox", "scheduled_send_at", "scheduled_send_at IS NOT NULL"),
  mutation_journal_pending_action_idx: index(
    "mutation_journal",
    "pending_action_id",
    "pending_action_id IS NOT NULL",
  ),
  mutation_journal_outbox_idx: index("mutation_journal", "outbox_id", "outbox_id IS NOT NULL"),
  mutation_journal_account_idx: index("mutation_journal", "account_id"),
  email_delete_tombstones_created_idx: index("email_delete_tombstones", "created_at"),

  idx_calendars_account: index("calendars", "account_id"),
  idx_events_range: index("events", "account_id, start_at, end_at"),
  idx_events_calendar: index("events", "account_id, calendar_id, start_at"),
  idx_events_recurring_master: index(
    "events",
    "account_id, recurring_event_id",
    "recurring_event_id IS NOT NULL",
  ),
  idx_events_account_ical_uid: index("events", "account_id, ical_uid", "ical_uid IS NOT NULL"),
  events_start_at_active_idx: index("events", "account_id, start_at", "status != 'cancelled'"),
  idx_event_attendees_event: index("event_attendees", "account_id, event_id"),

  idx_contacts_account: index("contacts", "account_id"),
  idx_contacts_name: index("contacts", "account_id, display_name COLLATE NOCASE"),
  idx_contacts_photo_sha: index("contacts", "photo_sha", "photo_sha IS NOT NULL"),
  idx_contact_emails_email: index("contact_emails", "email COLLATE NOCASE"),
  idx_csdav_account: index("contact_sync_state_dav", "account_id"),

  idx_sender_photos_fetched_at: index("sender_photos", "source, fetched_at"),
  idx_sender_permissions_by_feature: index("sender_permissions", "account_id, feature"),
  idx_email_templates_name: index("email_templates", "name COLLATE NOCASE"),
  idx_event_thread_links_thread: index("event_thread_links", "account_id, thread_id"),
  idx_event_thread_links_event: index("event_thread_links", "account_id, event_id"),
  scheduled_reminders_fire_at_idx: index("scheduled_reminders", "fire_at_ms"),
  scheduled_reminders_event_idx: index("scheduled_reminders", "account_id, event_id"),
  idx_account_notification_rule_history_account: index(
    "account_notification_rule_history",
    "account_id, written_at_ms DESC",
  ),

  idx_mail_rules_enabled: index("mail_rules", "enabled, priority"),
  idx_mail_rules_scope: index("mail_rules", "scope_account_id", "scope_account_id IS NOT NULL"),
  idx_shared_calendars_owner: index("shared_calendars", "owner_user_id"),
  idx_shared_calendar_events_range: index("shared_calendar_events", "calendar_id, start_at, end_at"),
  idx_shared_calendar_keys_member: index("shared_calendar_keys", "member_user_id"),
};

const triggers: Record<string, string> = {
  increment_blob_refcount_on_attachment_insert: "AFTER INSERT ON attachments",
  adjust_blob_refcount_on_attachment_update: "AFTER UPDATE OF blob_ref ON attachments",
  decrement_blob_refcount_on_attachment_delete: "AFTER DELETE ON attachments",
  increment_blob_refcount_on_remote_image_insert: "AFTER INSERT ON remote_image_cache",
  adjust_blob_refcount_on_remote_image_update: "AFTER UPDATE OF blob_ref ON remote_image_cache",
  decrement_blob_refcount_on_remote_image_delete: "AFTER DELETE ON remote_image_cache",
  decrement_blob_refcount_on_contact_delete: "AFTER DELETE ON contacts",
  delete_read_flags_with_their_journal_row: "AFTER DELETE ON mutation_journal",
};

export const EXPECTED_MAIL_STORE_SCHEMA: SchemaSnapshot = { tables, indexes, triggers };
