import type { EmailRow } from "@corvanta/core/models/emailRow";
import type { Mailbox } from "@corvanta/core/models/mailbox";
import type { AccountSyncStatus } from "@corvanta/core/sync/syncStatus";
import type { AttachmentRow } from "@corvanta/database/repositories/attachmentRepo";
import type { EmailBody } from "@corvanta/database/repositories/bodyRepo";

/** The selected message's body and attachments, as the reading pane shows them. */
export interface CachedEmailContent {
  accountId: string;
  emailId: string;
  body: EmailBody | null;
  attachments: readonly AttachmentRow[];
}

/** Same length and every pair equal by `same`. */
export function samePairwise<T>(a: readonly T[], b: readonly T[], same: (x: T, y: T) => boolean): boolean {
  if (a.length !== b.length) return false;
  return a.every((x, i) => {
    const y = b[i];
    return y !== undefined && same(x, y);
  });
}

type MailboxListItem = Pick<Mailbox, "id" | "name" | "role" | "parentId" | "unreadCount" | "totalCount">;

export function sameMailboxList(a: readonly MailboxListItem[], b: readonly MailboxListItem[]): boolean {
  if (a === b) return true;
  return samePairwise(
    a,
    b,
    (x, y) =>
      x.id === y.id &&
      x.name === y.name &&
      x.role === y.role &&
      x.parentId === y.parentId &&
      x.unreadCount === y.unreadCount &&
      x.totalCount === y.totalCount,
  );
}

type RowItem = Pick<
  EmailRow,
  | "id"
  | "threadId"
  | "isRead"
  | "isStarred"
  | "receivedAt"
  | "attachmentCount"
  | "notability"
  | "bodyTextStripped"
  | "replyLater"
  | "pinned"
>;

const ROW_FIELDS = [
  "id",
  "threadId",
  "isRead",
  "isStarred",
  "receivedAt",
  "attachmentCount",
  "notability",
  "bodyTextStripped",
  "replyLater",
  "pinned",
] as const satisfies readonly (keyof RowItem)[];

export function sameEmailRows(a: readonly RowItem[], b: readonly RowItem[]): boolean {
  if (a === b) return true;
  return samePairwise(a, b, (x, y) => ROW_FIELDS.every((field) => x[field] === y[field]));
}

function sameBody(a: EmailBody | null, b: EmailBody | null): boolean {
  if (a === b) return true;
  return a !== null && b !== null && a.bodyText === b.bodyText && a.bodyHtml === b.bodyHtml;
}

export function sameEmailContent(a: CachedEmailContent | null, b: CachedEmailContent | null): boolean {
  if (a === b) return true;
  if (a === null || b === null) return false;
  return (
    a.accountId === b.accountId &&
    a.emailId === b.emailId &&
    a.attachments.length === b.attachments.length &&
    sameBody(a.body, b.body)
  );
}

function sameTime(a: Date | null, b: Date | null): boolean {
  return a === b || (a !== null && b !== null && a.getTime() === b.getTime());
}

export function sameSyncStatus(a: AccountSyncStatus, b: AccountSyncStatus): boolean {
  if (a === b) return true;
  return (
    a.state === b.state &&
    a.pendingEnvelopes === b.pendingEnvelopes &&
    a.pendingBodies === b.pendingBodies &&
    a.pendingImages === b.pendingImages &&
    a.lastError === b.lastError &&
    sameTime(a.lastSyncedAt, b.lastSyncedAt)
  );
}
