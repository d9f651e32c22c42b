import type { AddressRow, EmailRow } from "@corvanta/core/models/emailRow";

/** The dock card's previews on the desktop. */
export const PREVIEWS_DESKTOP = 3;

export type FlaggedRow = Pick<EmailRow, "accountId" | "threadId" | "from" | "to" | "cc" | "bcc" | "subject">;

/**
 * Everyone on a thread's newest message: the sender, then To, Cc and Bcc;
 * blank addresses skipped, the first of each address (any case) kept.
 */
export function participantsForThread(row: Pick<EmailRow, "from" | "to" | "cc" | "bcc">): AddressRow[] {
  const seen = new Set<string>();
  const participants: AddressRow[] = [];
  for (const entry of [row.from, ...row.to, ...row.cc, ...row.bcc]) {
    const address = entry.address.trim();
    const key = address.toLowerCase();
    if (!address || seen.has(key)) continue;
    seen.add(key);
    const name = entry.displayName?.trim();
    participants.push({ address, displayName: name ? name : null });
  }
  return participants;
}

/** Either pile holds a thread. */
export const shouldRenderDock = (replyLater: readonly unknown[], pinned: readonly unknown[]): boolean =>
  replyLater.length > 0 || pinned.length > 0;

export const senderName = (row: Pick<EmailRow, "from">): string =>
  row.from.displayName?.trim() || row.from.address.trim();

export const subjectOrPlaceholder = (subject: string): string => subject.trim() || "(no subject)";

/** A thread is the same conversation only within its account. */
export const threadKey = (ref: { accountId: string; threadId: string }): string =>
  `${ref.accountId}\u0000${ref.threadId}`;

/** "+{n} more" past the previews, else nothing. */
export const moreLabel = (count: number, shown = PREVIEWS_DESKTOP): string =>
  count > shown ? `+${count - shown} more` : "";
