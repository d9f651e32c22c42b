export const DATABASE_EVENT_KINDS = [
  "accounts",
  "mailboxes",
  "emails",
  "email_bodies",
  "email_mailboxes",
  "attachments",
  "blobs",
  "remote_images",
  "sender_permissions",
  "sync_state",
  "pending_actions",
  "outbox",
  "calendars",
  "events",
  "event_attendees",
  "contacts",
  "contact_sync_state",
  "notification_rules",
  "notification_device_overrides",
] as const;

export type DatabaseEventKind = (typeof DATABASE_EVENT_KINDS)[number];

export interface DatabaseEvent {
  kind: DatabaseEventKind;
  /** Absent for cross-account or global writes. */
  accountId?: string;
  mailboxId?: string;
  ids?: string[];
  /** Consumers with derived indexes purge these: reading them back finds nothing. */
  deletedIds?: string[];
  /** For email deletes, captured before the delete. */
  deletedThreadIds?: string[];
  /**
   * Only the folder index that orders the message lists changed, no message
   * row: readers of message rows alone (a thread's members) may pass it by.
   */
  listOrderOnly?: true;
}

export type DatabaseEventListener = (event: DatabaseEvent) => void;
