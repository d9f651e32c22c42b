import { makeEmailId } from "./headerToEmail";

export { makeEmailId };

export interface ImapMessageRef {
  mailbox: string;
  uid: number;
}

export interface ImapPartRef extends ImapMessageRef {
  part: string;
}

function uidOf(text: string): number | null {
  return /^\d+$/.test(text) && Number(text) > 0 ? Number(text) : null;
}

/** Mailbox and UID of a message id; an id without NUL is a UID in INBOX. Null for anything else. */
export function parseEmailId(id: string): ImapMessageRef | null {
  const at = id.lastIndexOf("\u0000");
  const mailbox = at < 0 ? "INBOX" : id.slice(0, at);
  const uid = uidOf(at < 0 ? id : id.slice(at + 1));
  return uid === null || mailbox === "" ? null : { mailbox, uid };
}

/** Like `parseEmailId`, failing with a message that names the id. */
export function requireEmailId(id: string): ImapMessageRef {
  const ref = parseEmailId(id);
  if (!ref) throw new Error(`IMAP: "${id}" is not a message id (expected mailbox\\0uid)`);
  return ref;
}

/** Mailbox, UID and part of a blob id (mailbox\0uid\0part); null when it has fewer parts. */
export function parseBlobId(id: string): ImapPartRef | null {
  const parts = id.split("\u0000");
  if (parts.length < 3) return null;
  const part = parts.pop() as string;
  const uid = uidOf(parts.pop() as string);
  const mailbox = parts.join("\u0000");
  return uid === null ? null : { mailbox, uid, part };
}

export function makeBlobId(mailbox: string, uid: number, part: string): string {
  return `${mailbox}\u0000${uid}\u0000${part}`;
}

/** The refs grouped by mailbox, mailboxes in order of first appearance. */
export function groupByMailbox(refs: readonly ImapMessageRef[]): Map<string, number[]> {
  const groups = new Map<string, number[]>();
  for (const { mailbox, uid } of refs) {
    const uids = groups.get(mailbox) ?? [];
    uids.push(uid);
    groups.set(mailbox, uids);
  }
  return groups;
}
