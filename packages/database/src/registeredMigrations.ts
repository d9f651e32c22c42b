import type { Migration } from "./migrations/migration";
import m001 from "./migrations/001_initial";
import m002 from "./migrations/002_blob_refcount_triggers";
import m003 from "./migrations/003_calendar";
import m004 from "./migrations/004_contacts";
import m005 from "./migrations/005_contact_photo_blob";
import m006 from "./migrations/006_drop_legacy_contact_photo_columns";
import m007 from "./migrations/007_carddav_state";
import m008 from "./migrations/008_account_fields";
import m009 from "./migrations/009_account_tokens_meta";
import m010 from "./migrations/010_sender_photos";
import m011 from "./migrations/011_fastmail_fields";
import m012 from "./migrations/012_caldav_state";
import m013 from "./migrations/013_dav_enabled";
import m014 from "./migrations/014_mobile_drafts";
import m015 from "./migrations/015_thread_search";
import m016 from "./migrations/016_imap_sync_state";
import m017 from "./migrations/017_imap_last_highest_uid";
import m018 from "./migrations/018_sender_permissions";
import m019 from "./migrations/019_email_attachment_count";
import m020 from "./migrations/020_emails_notability";
import m021 from "./migrations/021_emails_body_text_stripped";
import m022 from "./migrations/022_blob_refcount_insert_update_triggers";
import m023 from "./migrations/023_tracked_recipients";
import m024 from "./migrations/024_email_categories";
import m025 from "./migrations/025_email_templates";
import m026 from "./migrations/026_mail_rules";
import m027 from "./migrations/027_shared_calendars";
import m028 from "./migrations/028_event_thread_links";
import m029 from "./migrations/029_vault_outbox";
import m030 from "./migrations/030_email_mailboxes_unique_index";
import m031 from "./migrations/031_event_ical_uid";
import m032 from "./migrations/032_account_notification_suggestion";
import m033 from "./migrations/033_notification_rule_history";
import m034 from "./migrations/034_folder_id_index";
import m035 from "./migrations/035_thread_flags";
import m036 from "./migrations/036_mobile_drafts_bcc_attachments";
import m037 from "./migrations/037_vault_outbox_idempotency_key";
import m038 from "./migrations/038_scheduled_reminders";
import m039 from "./migrations/039_mutation_journal";
import m040 from "./migrations/040_emails_local_intent_id";
import m041 from "./migrations/041_emails_snoozed_until_idx";
import m042 from "./migrations/042_notification_rules";
import m043 from "./migrations/043_calendar_event_reminders";
import m044 from "./migrations/044_emails_provider_draft_ref";
import m045 from "./migrations/045_rehydrate_jmap_body_cache";
import m046 from "./migrations/046_email_delete_tombstones";
import m047 from "./migrations/047_accounts_tuta_json";
import m048 from "./migrations/048_notification_rule_enabled_scope";
import m049 from "./migrations/049_notification_device_overrides";
import m050 from "./migrations/050_accounts_icloud_dav_json";
import m051 from "./migrations/051_mailboxes_backfilled_through_at";
import m052 from "./migrations/052_thread_search_rowids";
import m053 from "./migrations/053_folder_id_index_newest_first";
import m054 from "./migrations/054_mutation_journal_email_rows";
import m055 from "./migrations/055_mutation_journal_read_flags";

/** The mail store's migrations in version order; the sequence is the file format, so it only grows. */
export const REGISTERED_MIGRATIONS: readonly Migration[] = [
  m001,
  m002,
  m003,
  m004,
  m005,
  m006,
  m007,
  m008,
  m009,
  m010,
  m011,
  m012,
  m013,
  m014,
  m015,
  m016,
  m017,
  m018,
  m019,
  m020,
  m021,
  m022,
  m023,
  m024,
  m025,
  m026,
  m027,
  m028,
  m029,
  m030,
  m031,
  m032,
  m033,
  m034,
  m035,
  m036,
  m037,
  m038,
  m039,
  m040,
  m041,
  m042,
  m043,
  m044,
  m045,
  m046,
  m047,
  m048,
  m049,
  m050,
  m051,
  m052,
  m053,
  m054,
  m055,
];
