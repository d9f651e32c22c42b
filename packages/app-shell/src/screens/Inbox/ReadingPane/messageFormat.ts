import type { AddressRow } from "@corvanta/core/models/emailRow";
import { formatDate } from "@corvanta/core/utils/dateFormat";

import type { TimeFormat } from "../../../stores/inbox/settingsTypes";

/** The trimmed subject, or "(no subject)". */
export const subjectLine = (subject: string): string => subject.trim() || "(no subject)";

/** The trimmed display name, else the address. */
export const senderName = (from: AddressRow): string => from.displayName?.trim() || from.address;

/** "to " and the recipients' names (or addresses), or "to (unknown)". */
export function recipientsLine(to: readonly AddressRow[]): string {
  return to.length ? `to ${to.map(senderName).join(", ")}` : "to (unknown)";
}

/** The mailbox name (or "Folder"), " · " and the account's display name. */
export const folderLabel = (mailboxName: string | null, accountName: string): string =>
  `${mailboxName ?? "Folder"} · ${accountName}`;

/** Year, short month, day, hour and two-digit minute in the user's clock. */
export function messageTime(epochMs: number, format: TimeFormat, locale?: string): string {
  // Every card of a thread formats its time on each render: the formatter is built once.
  return formatDate(
    epochMs,
    {
      year: "numeric",
      month: "short",
      day: "numeric",
      hour: "numeric",
      minute: "2-digit",
      ...(format === "auto" ? {} : { hour12: format === "12h" }),
    },
    locale,
  );
}
