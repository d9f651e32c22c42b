import type { EmailRow } from "@corvanta/core/models/emailRow";

import { senderName, threadKey } from "../FlaggedDock/flaggedThreadModel";

/** A reply sent from the screen, kept while it is open, newest first. */
export interface SentEntry {
  accountId: string;
  threadId: string;
  subject: string;
  /** The thread sender's display name, else the address. */
  recipient: string;
}

type ThreadRef = Pick<EmailRow, "accountId" | "threadId">;

export function sentEntryFor(row: Pick<EmailRow, "accountId" | "threadId" | "subject" | "from">): SentEntry {
  return {
    accountId: row.accountId,
    threadId: row.threadId,
    subject: row.subject,
    recipient: senderName(row),
  };
}

/** The Reply Later rows still to answer: every row of a replied thread leaves, in its own account only. */
export function computeRemainingThreads<T extends ThreadRef>(
  rows: readonly T[],
  sent: readonly ThreadRef[],
): T[] {
  const replied = new Set(sent.map(threadKey));
  return rows.filter((row) => !replied.has(threadKey(row)));
}

export const isAllCaughtUp = (rows: readonly ThreadRef[], sent: readonly ThreadRef[]): boolean =>
  sent.length > 0 && computeRemainingThreads(rows, sent).length === 0;

/** "Re: {subject} → {recipient}", never prefixing a subject that already starts with "re:". */
export function formatSentLabel(entry: Pick<SentEntry, "subject" | "recipient">): string {
  const subject = entry.subject.trim() || "(no subject)";
  const replySubject = /^re:/i.test(subject) ? subject : `Re: ${subject}`;
  return `${replySubject} → ${entry.recipient}`;
}

/** Plain typed text as one HTML paragraph: escaped, each line break a "<br>". */
export function bodyToHtml(text: string): string {
  const escaped = text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  return `<p>${escaped.replace(/\r?\n/g, "<br>")}</p>`;
}
