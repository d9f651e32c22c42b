import type { Mailbox } from "../../models/mailbox";
import type { ServerQuirks } from "../quirks";
import type { ImapSession } from "./session";
import { displayNameOf, isAllMailFolder, parentIdOf, roleOf } from "./mailboxRoles";

export interface MailboxListing {
  mailboxes: Mailbox[];
  /** The hierarchy delimiter the server named, or null. */
  delimiter: string | null;
}

/** LIST as mailboxes with roles and parents; with `counts`, STATUS of each, one after another. */
export async function listMailboxes(
  session: ImapSession,
  accountId: string,
  fallbackDelimiter: string,
  quirks: ServerQuirks,
  counts: boolean,
): Promise<MailboxListing> {
  const entries = await session.list();
  const first = entries[0]?.delimiter;
  const delimiter = first !== undefined && first !== "" ? first : fallbackDelimiter;
  const listed = new Set(entries.map((entry) => entry.name));
  const mailboxes: Mailbox[] = [];
  for (const entry of entries) {
    const status = counts ? await session.status(entry.name) : { messages: 0, unseen: 0 };
    mailboxes.push({
      id: entry.name,
      accountId,
      name: displayNameOf(entry.name, delimiter),
      role: roleOf(entry),
      unreadCount: status.unseen,
      totalCount: status.messages,
      parentId: parentIdOf(entry.name, delimiter, listed),
    });
  }
  return {
    mailboxes: quirks.skipAllMailFolder
      ? mailboxes.filter((mailbox) => !isAllMailFolder(mailbox))
      : mailboxes,
    delimiter: first !== undefined && first !== "" ? first : null,
  };
}
