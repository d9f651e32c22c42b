import type { AddressRow, EmailRow } from "@corvanta/core/models/emailRow";

import type { SqlRow, SqlValue } from "../drivers/types";

export type { AddressRow, EmailRow } from "@corvanta/core/models/emailRow";

/** The columns the envelope upsert writes, in statement order. */
export const ENVELOPE_COLUMNS = [
  "account_id",
  "id",
  "thread_id",
  "message_id",
  "in_reply_to",
  "references_json",
  "from_json",
  "to_json",
  "cc_json",
  "bcc_json",
  "reply_to_json",
  "subject",
  "preview",
  "received_at",
  "sent_at",
  "size",
  "is_read",
  "is_starred",
  "is_draft",
  "snoozed_until",
  "scheduled_send_at",
  "headers_json",
  "body_hydrated",
  "last_synced_at",
  "attachment_count",
  "notability",
  "body_text_stripped",
  "categories",
  "reply_later",
  "pinned",
  "provider_draft_ref",
] as const;

/** Columns the provider owns: a sync overwrites them on an existing row. */
export const SERVER_OWNED_COLUMNS = [
  "thread_id",
  "message_id",
  "in_reply_to",
  "references_json",
  "from_json",
  "to_json",
  "cc_json",
  "bcc_json",
  "reply_to_json",
  "subject",
  "preview",
  "received_at",
  "sent_at",
  "size",
  "is_draft",
  "scheduled_send_at",
  "headers_json",
  "last_synced_at",
  "attachment_count",
  "notability",
  "body_text_stripped",
  "categories",
  "reply_later",
  "pinned",
  "provider_draft_ref",
] as const;

/**
 * The columns of a row read, all but the stripped body text: that text is
 * as long as the body (hundreds of kilobytes for a large newsletter), no
 * view shows it, and list and thread reads carried it on every change. The
 * search index, its only reader, reads it apart (`listStrippedTexts`); a
 * row read here has `bodyTextStripped` null.
 */
export const EMAIL_COLUMNS = [
  ...ENVELOPE_COLUMNS.filter((column) => column !== "body_text_stripped"),
  "local_intent_id",
] as const;

/** The email columns prefixed by a table alias, for joins. */
export function emailColumnsOf(alias: string): string {
  return EMAIL_COLUMNS.map((column) => `${alias}.${column}`).join(", ");
}

const flag = (value: boolean): number => (value ? 1 : 0);

/** The row's values in `ENVELOPE_COLUMNS` order. */
export function envelopeValues(row: EmailRow): SqlValue[] {
  return [
    row.accountId,
    row.id,
    row.threadId,
    row.messageId ?? null,
    row.inReplyTo ?? null,
    JSON.stringify(row.references),
    JSON.stringify(row.from),
    JSON.stringify(row.to),
    JSON.stringify(row.cc),
    JSON.stringify(row.bcc),
    JSON.stringify(row.replyTo),
    row.subject,
    row.preview,
    row.receivedAt,
    row.sentAt,
    row.size,
    flag(row.isRead),
    flag(row.isStarred),
    flag(row.isDraft),
    row.snoozedUntil ?? null,
    row.scheduledSendAt ?? null,
    JSON.stringify(row.headers),
    flag(row.bodyHydrated),
    row.lastSyncedAt,
    row.attachmentCount ?? null,
    row.notability ?? null,
    row.bodyTextStripped ?? null,
    row.categories == null ? null : JSON.stringify(row.categories),
    flag(row.replyLater),
    flag(row.pinned),
    row.providerDraftRef ?? null,
  ];
}

/** A JSON column; malformed text is an error for the reader, never a silent default. */
function parseJson(row: SqlRow, column: string): unknown {
  const text = row[column];
  if (typeof text !== "string") throw new Error(`emails.${column} holds no JSON text`);
  try {
    return JSON.parse(text);
  } catch (error) {
    throw new Error(`emails.${column} is not valid JSON: ${(error as Error).message}`);
  }
}

/** Rows written from a null list hold the text "null": they read as an empty list. */
function parseList<T>(row: SqlRow, column: string): T[] {
  const value = parseJson(row, column);
  return value === null ? [] : (value as T[]);
}

const optionalText = (value: unknown): string | null => (value == null ? null : String(value));
const optionalNumber = (value: unknown): number | null => (value == null ? null : Number(value));

/** What a search document takes of a message: its addressing, subject, time and flags. */
export type IndexedEnvelopeFields = Pick<
  EmailRow,
  | "accountId"
  | "id"
  | "threadId"
  | "from"
  | "to"
  | "cc"
  | "bcc"
  | "subject"
  | "receivedAt"
  | "isRead"
  | "isStarred"
  | "notability"
>;

/** The columns behind `IndexedEnvelopeFields`. */
export const INDEXED_ENVELOPE_COLUMNS = [
  "account_id",
  "id",
  "thread_id",
  "from_json",
  "to_json",
  "cc_json",
  "bcc_json",
  "subject",
  "received_at",
  "is_read",
  "is_starred",
  "notability",
] as const;

export function indexedEnvelopeFromSql(row: SqlRow): IndexedEnvelopeFields {
  return {
    accountId: String(row.account_id),
    id: String(row.id),
    threadId: String(row.thread_id),
    from: parseJson(row, "from_json") as AddressRow,
    to: parseList<AddressRow>(row, "to_json"),
    cc: parseList<AddressRow>(row, "cc_json"),
    bcc: parseList<AddressRow>(row, "bcc_json"),
    subject: String(row.subject),
    receivedAt: Number(row.received_at),
    isRead: row.is_read === 1,
    isStarred: row.is_starred === 1,
    notability: optionalNumber(row.notability),
  };
}

export function emailFromSql(row: SqlRow): EmailRow {
  return Object.assign(indexedEnvelopeFromSql(row), {
    messageId: optionalText(row.message_id),
    inReplyTo: optionalText(row.in_reply_to),
    references: parseList<string>(row, "references_json"),
    replyTo: parseList<AddressRow>(row, "reply_to_json"),
    preview: String(row.preview),
    sentAt: Number(row.sent_at),
    size: Number(row.size),
    isDraft: row.is_draft === 1,
    snoozedUntil: optionalNumber(row.snoozed_until),
    scheduledSendAt: optionalNumber(row.scheduled_send_at),
    headers: (parseJson(row, "headers_json") as Record<string, string> | null) ?? {},
    bodyHydrated: row.body_hydrated === 1,
    lastSyncedAt: Number(row.last_synced_at),
    attachmentCount: optionalNumber(row.attachment_count),
    bodyTextStripped: optionalText(row.body_text_stripped),
    categories: row.categories == null ? null : parseList<string>(row, "categories"),
    replyLater: row.reply_later === 1,
    pinned: row.pinned === 1,
    localIntentId: optionalText(row.local_intent_id),
    providerDraftRef: optionalText(row.provider_draft_ref),
  });
}
