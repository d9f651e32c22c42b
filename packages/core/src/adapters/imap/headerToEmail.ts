import { parseAddressList, parseSender } from "../../mail/addressList";
import { decodeEncodedWords, decodeRawUtf8 } from "../../mail/headerText";
import { parseMessageDate } from "../../mail/messageDate";
import { deriveThreadId } from "../../mail/threadId";
import type { Address } from "../../models/address";
import type { Email } from "../../models/email";

/** One message as a header FETCH gives it. */
export interface ImapHeaderItem {
  uid: number;
  flags: readonly string[] | ReadonlySet<string>;
  size: number;
  /** Lower-case header name to unfolded value. */
  headers: Record<string, string>;
  internalDate?: string;
}

/** The id of a message: its mailbox and UID, joined by NUL. */
export function makeEmailId(mailbox: string, uid: number): string {
  return `${mailbox}\u0000${uid}`;
}

const MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];
const INTERNAL_DATE = /^(\d{1,2})-([A-Za-z]{3})-(\d{4}) (\d{2}):(\d{2}):(\d{2}) ([+-])(\d{2})(\d{2})$/;

/** An IMAP INTERNALDATE ("05-Mar-2024 08:00:00 +0100"); anything else is no date. */
export function parseInternalDate(text: string): Date | null {
  const match = INTERNAL_DATE.exec(text.trim());
  if (!match) return null;
  const [, day, monthName, year, hours, minutes, seconds, sign, zoneHours, zoneMinutes] =
    match as unknown as string[];
  const month = MONTHS.indexOf((monthName as string).toLowerCase());
  if (month < 0) return null;
  const offsetMinutes = (sign === "-" ? -1 : 1) * (Number(zoneHours) * 60 + Number(zoneMinutes));
  const utc = Date.UTC(Number(year), month, Number(day), Number(hours), Number(minutes), Number(seconds));
  return new Date(utc - offsetMinutes * 60_000);
}

function hasFlag(flags: ImapHeaderItem["flags"], wanted: string): boolean {
  const lower = wanted.toLowerCase();
  for (const flag of flags) if (flag.toLowerCase() === lower) return true;
  return false;
}

/** A fetched header set as the shared message model, without bodies. */
export function headerToEmail(item: ImapHeaderItem, mailbox: string, accountId: string): Email {
  // Header bytes arrive one character each; raw UTF-8 (RFC 6532) is read as such.
  const headers = Object.fromEntries(
    Object.entries(item.headers).map(([name, value]) => [name, decodeRawUtf8(value)]),
  );
  const internalDate = item.internalDate === undefined ? null : parseInternalDate(item.internalDate);
  const dateHeader = parseMessageDate(headers.date);
  const now = new Date();
  const subject = decodeEncodedWords(headers.subject ?? "");
  const messageId = headers["message-id"] ?? "";
  const inReplyTo = headers["in-reply-to"] ?? null;
  const references = (headers.references ?? "").split(/\s+/).filter((id) => id !== "");
  const list = (name: string): Address[] => parseAddressList(headers[name] ?? "");
  const id = makeEmailId(mailbox, item.uid);
  const isDraft = hasFlag(item.flags, "\\Draft");
  return {
    id,
    accountId,
    mailboxIds: [mailbox],
    threadId: deriveThreadId({ messageId, inReplyTo, references, subject, serverThreadId: null }),
    messageId,
    inReplyTo,
    references,
    from: parseSender(headers.from ?? ""),
    to: list("to"),
    cc: list("cc"),
    bcc: list("bcc"),
    replyTo: list("reply-to"),
    subject,
    preview: "",
    bodyText: "",
    bodyHtml: "",
    receivedAt: internalDate ?? dateHeader ?? now,
    sentAt: dateHeader ?? internalDate ?? now,
    size: item.size,
    isRead: hasFlag(item.flags, "\\Seen"),
    isStarred: hasFlag(item.flags, "\\Flagged"),
    isDraft,
    // A saved draft is replaced through its own id, so reopening it updates the same copy.
    providerDraftRef: isDraft ? id : null,
    replyLater: hasFlag(item.flags, "$ReplyLater"),
    pinned: hasFlag(item.flags, "$Pinned"),
    snoozedUntil: null,
    scheduledSendAt: null,
    attachments: [],
    attachmentCount: null,
    notability: null,
    bodyTextStripped: null,
    headers,
    categories: null,
  };
}
