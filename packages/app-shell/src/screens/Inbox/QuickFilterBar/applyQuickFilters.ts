import type { Address } from "@corvanta/core/models/address";
import type { Email } from "@corvanta/core/models/email";

import { hasAnyAttachment } from "../../../lib/threadGrouping";
import { anyFilterOn, type QuickFilters, type QuickFilterTextScope } from "./quickFilterStore";

export const NO_CONTACTS_WARNING =
  "[quick-filter-bar] inContacts filter received no contactEmails — treated as no-op";

let warnedNoContacts = false;

export interface QuickFilterInput {
  filters: QuickFilters;
  text: string;
  textScope: QuickFilterTextScope;
  contactEmails?: ReadonlySet<string>;
  warn?: (message: string) => void;
}

/** A category, or a place in more than one mailbox (a label beside the inbox). */
const hasTag = (email: Email): boolean => (email.categories?.length ?? 0) > 0 || email.mailboxIds.length > 1;

const addressHas = (address: Address, token: string) =>
  address.email.toLowerCase().includes(token) || (address.name?.toLowerCase().includes(token) ?? false);

function tokenMatches(email: Email, token: string, scope: QuickFilterTextScope): boolean {
  if (scope.sender && addressHas(email.from, token)) return true;
  if (scope.recipients && [...email.to, ...email.cc, ...email.bcc].some((a) => addressHas(a, token)))
    return true;
  if (scope.subject && email.subject.toLowerCase().includes(token)) return true;
  if (!scope.body) return false;
  return [email.preview, email.bodyText, email.bodyHtml].some((part) => part.toLowerCase().includes(token));
}

/** The messages that pass every enabled filter and whose text matches each token; the same list when nothing is on. */
export function applyQuickFilters(emails: readonly Email[], input: QuickFilterInput): readonly Email[] {
  const tokens = input.text.toLowerCase().split(/\s+/).filter(Boolean);
  const { filters } = input;
  if (tokens.length === 0 && !anyFilterOn(filters)) return emails;
  const contacts = input.contactEmails;
  if (filters.inContacts && !contacts && !warnedNoContacts) {
    warnedNoContacts = true;
    (input.warn ?? console.warn)(NO_CONTACTS_WARNING);
  }
  return emails.filter((email) => {
    if (filters.unread && email.isRead) return false;
    if (filters.starred && !email.isStarred) return false;
    if (filters.attachments && !hasAnyAttachment(email)) return false;
    if (filters.tags && !hasTag(email)) return false;
    if (filters.inContacts && contacts && !contacts.has(email.from.email.toLowerCase())) return false;
    return tokens.every((token) => tokenMatches(email, token, input.textScope));
  });
}
