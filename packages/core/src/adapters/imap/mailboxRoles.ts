import type { Mailbox, MailboxRole } from "../../models/mailbox";
import type { ListEntry } from "./parser";

const SPECIAL_USE: Readonly<Record<string, MailboxRole>> = {
  "\\inbox": "inbox",
  "\\sent": "sent",
  "\\drafts": "drafts",
  "\\trash": "trash",
  "\\junk": "spam",
  "\\archive": "archive",
  "\\all": "archive",
};

const WELL_KNOWN: Readonly<Record<string, MailboxRole>> = {
  inbox: "inbox",
  sent: "sent",
  "sent mail": "sent",
  "sent items": "sent",
  "sent messages": "sent",
  drafts: "drafts",
  draft: "drafts",
  trash: "trash",
  "deleted items": "trash",
  "deleted messages": "trash",
  junk: "spam",
  "junk e-mail": "spam",
  "junk mail": "spam",
  spam: "spam",
  archive: "archive",
  archives: "archive",
  "all mail": "archive",
};

/** A special-use attribute first, then INBOX, then a well-known name. */
export function roleOf(entry: Pick<ListEntry, "flags" | "name">): MailboxRole | null {
  for (const flag of entry.flags) {
    const role = SPECIAL_USE[flag.toLowerCase()];
    if (role) return role;
  }
  const lower = entry.name.toLowerCase();
  if (lower === "inbox") return "inbox";
  return Object.hasOwn(WELL_KNOWN, lower) ? (WELL_KNOWN[lower] as MailboxRole) : null;
}

/** The parent's full name, when the parent is itself listed and the name does not start with the delimiter. */
export function parentIdOf(name: string, delimiter: string, listed: ReadonlySet<string>): string | null {
  if (delimiter === "") return null;
  const at = name.lastIndexOf(delimiter);
  if (at <= 0) return null;
  const parent = name.slice(0, at);
  return listed.has(parent) ? parent : null;
}

export function displayNameOf(name: string, delimiter: string): string {
  if (delimiter === "") return name;
  const at = name.lastIndexOf(delimiter);
  return at < 0 ? name : name.slice(at + delimiter.length);
}

const GMAIL_ALL_MAIL = "[gmail]/all mail";

/** All-mail and archive folders of label-style servers, hidden by the quirk. */
export function isAllMailFolder(mailbox: Mailbox): boolean {
  const name = mailbox.name.toLowerCase();
  return (
    mailbox.role === "archive" ||
    name === "all mail" ||
    name === "archive" ||
    mailbox.id.toLowerCase().includes(GMAIL_ALL_MAIL)
  );
}
