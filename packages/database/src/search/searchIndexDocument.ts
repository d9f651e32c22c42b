import { buildAddressIndexString } from "@corvanta/core/search/addressIndexString";
import { htmlToText } from "@corvanta/core/search/htmlToText";
import type { Address } from "@corvanta/core/models/address";

import type { AttachmentRow } from "../repositories/attachmentRepo";
import type { EmailBody } from "../repositories/bodyRepo";
import type { AddressRow, EmailRow, IndexedEnvelopeFields } from "../repositories/emailRow";
import type { EnvelopeInsertRow } from "./searchRows";

/** The role text of a message in no folder with a role. */
export const NO_ROLES = " ";

function toAddress(row: AddressRow): Address {
  return row.displayName ? { email: row.address, name: row.displayName } : { email: row.address };
}

/** Addresses as one indexed text: "Name address" each, repeats once, first seen first. */
export function addressIndexText(rows: readonly AddressRow[]): string {
  return buildAddressIndexString(rows.map(toAddress));
}

/**
 * The indexed envelope of a message. Its roles are left to the membership
 * path, which writes them after the envelope.
 */
export function searchEnvelopeRow(
  email: IndexedEnvelopeFields,
  attachments: readonly Pick<AttachmentRow, "filename">[],
): EnvelopeInsertRow {
  return {
    accountId: email.accountId,
    emailId: email.id,
    threadId: email.threadId,
    receivedAt: email.receivedAt,
    isUnread: !email.isRead,
    isStarred: email.isStarred,
    hasAttachment: attachments.length > 0,
    mailboxRoles: NO_ROLES,
    subject: email.subject,
    fromName: email.from.displayName ?? "",
    fromEmail: email.from.address,
    toAddresses: addressIndexText([...email.to, ...email.cc, ...email.bcc]),
    attachmentNames: attachments
      .map((a) => a.filename)
      .filter((name) => name !== "")
      .join(" "),
    notability: email.notability ?? null,
  };
}

/**
 * The words of a stored body: the stripped text when there is one, else the
 * HTML turned into text, else the plain text.
 */
export function indexedBodyText(email: Pick<EmailRow, "bodyTextStripped">, body: EmailBody): string {
  if (email.bodyTextStripped) return email.bodyTextStripped;
  const fromHtml = body.bodyHtml ? htmlToText(body.bodyHtml) : "";
  return fromHtml || body.bodyText;
}

/** The distinct roles, sorted, each with a space on both sides (" archive inbox "); " " for none. */
export function paddedRoles(roles: Iterable<string | null>): string {
  const distinct = [...new Set([...roles].filter((role): role is string => !!role))].sort();
  return distinct.length === 0 ? NO_ROLES : ` ${distinct.join(" ")} `;
}
