import type { Address } from "../models/address";
import type { Email } from "../models/email";
import type { Identity } from "../models/identity";
import type { Mailbox, MailboxRole } from "../models/mailbox";

/** A message as a test puts it on the server. */
export interface SeedMessage {
  messageId: string;
  subject: string;
  from: Address;
  to: Address[];
  receivedAt: Date;
  text: string;
  html?: string;
  isRead?: boolean;
  isStarred?: boolean;
  /** Defaults to "inbox". */
  role?: MailboxRole;
}

interface LogEntry {
  seq: number;
  id: string;
  /** Folders before the change; null when the message did not exist yet. */
  before: string[] | null;
}

const STANDARD_ROLES: MailboxRole[] = ["inbox", "drafts", "sent", "archive", "spam", "trash"];

/**
 * The server side of the in-memory test adapter: mailboxes, messages and a
 * change log that cursors and folder query states point into.
 */
export class MemoryMailServer {
  readonly mailboxes = new Map<string, Mailbox>();
  readonly messages = new Map<string, Email>();
  identities: Identity[];
  private log: LogEntry[] = [];
  private seq = 0;
  /** Cursors older than this can no longer be answered. */
  private oldestCursor = 0;
  private nextId = 1;

  constructor(
    readonly accountId: string,
    readonly accountEmail: string,
  ) {
    for (const role of STANDARD_ROLES)
      this.addMailbox(role.charAt(0).toUpperCase() + role.slice(1), role, role);
    this.identities = [
      { id: "identity-1", accountId, email: accountEmail, displayName: "Account Owner", isPrimary: true },
    ];
  }

  get currentSeq(): number {
    return this.seq;
  }

  newId(prefix: string): string {
    return `${prefix}-${this.nextId++}`;
  }

  addMailbox(
    name: string,
    role: MailboxRole | null,
    id = this.newId("mailbox"),
    parentId: string | null = null,
  ) {
    this.mailboxes.set(id, {
      id,
      accountId: this.accountId,
      name,
      role,
      unreadCount: 0,
      totalCount: 0,
      parentId,
    });
    return id;
  }

  mailboxIdOf(role: MailboxRole): string {
    for (const mailbox of this.mailboxes.values()) if (mailbox.role === role) return mailbox.id;
    throw new Error(`no ${role} mailbox`);
  }

  /** Counts are the server's own, computed as a server would report them. */
  listMailboxes(): Mailbox[] {
    return [...this.mailboxes.values()].map((mailbox) => {
      const held = [...this.messages.values()].filter((email) => email.mailboxIds.includes(mailbox.id));
      return {
        ...mailbox,
        totalCount: held.length,
        unreadCount: held.filter((email) => !email.isRead).length,
      };
    });
  }

  /** A message with every field at its plain default, for the fields given to override. */
  newEmail(fields: Partial<Email>): Email {
    const id = fields.id ?? this.newId("email");
    const now = new Date();
    return {
      id,
      accountId: this.accountId,
      mailboxIds: [],
      threadId: `thread-${id}`,
      messageId: "",
      inReplyTo: null,
      references: [],
      from: { email: this.accountEmail },
      to: [],
      cc: [],
      bcc: [],
      replyTo: [],
      subject: "",
      preview: "",
      bodyText: "",
      bodyHtml: "",
      receivedAt: now,
      sentAt: now,
      size: 0,
      isRead: false,
      isStarred: false,
      isDraft: false,
      providerDraftRef: null,
      replyLater: false,
      pinned: false,
      snoozedUntil: null,
      scheduledSendAt: null,
      attachments: [],
      attachmentCount: 0,
      notability: null,
      bodyTextStripped: null,
      headers: {},
      ...fields,
    };
  }

  seed(messages: SeedMessage[]): void {
    for (const message of messages) {
      this.put(
        this.newEmail({
          mailboxIds: [this.mailboxIdOf(message.role ?? "inbox")],
          messageId: message.messageId,
          from: message.from,
          to: message.to,
          subject: message.subject,
          preview: message.text.slice(0, 80),
          bodyText: message.text,
          bodyHtml: message.html ?? "",
          receivedAt: message.receivedAt,
          sentAt: message.receivedAt,
          size: message.text.length,
          isRead: message.isRead ?? false,
          isStarred: message.isStarred ?? false,
          isDraft: message.role === "drafts",
          headers: { "message-id": message.messageId, subject: message.subject },
        }),
      );
    }
  }

  /** Newest first. */
  inMailbox(mailboxId: string): Email[] {
    return [...this.messages.values()]
      .filter((email) => email.mailboxIds.includes(mailboxId))
      .sort((a, b) => b.receivedAt.getTime() - a.receivedAt.getTime());
  }

  put(email: Email): void {
    this.record(email.id);
    this.messages.set(email.id, email);
  }

  update(id: string, change: (email: Email) => Partial<Email>): void {
    const email = this.messages.get(id);
    if (!email) return;
    this.put({ ...email, ...change(email) });
  }

  remove(id: string): void {
    if (!this.messages.has(id)) return;
    this.record(id);
    this.messages.delete(id);
  }

  /** Forgets the log up to now, as a server does that keeps a short history. */
  forgetHistory(): void {
    this.log = [];
    this.oldestCursor = this.seq;
  }

  canAnswer(seq: number): boolean {
    return Number.isInteger(seq) && seq >= this.oldestCursor && seq <= this.seq;
  }

  /** Each message touched after `seq`, with the folders it had at `seq`. */
  touchedSince(seq: number): Map<string, string[] | null> {
    const touched = new Map<string, string[] | null>();
    for (const entry of this.log) {
      if (entry.seq > seq && !touched.has(entry.id)) touched.set(entry.id, entry.before);
    }
    return touched;
  }

  private record(id: string): void {
    this.log.push({ seq: ++this.seq, id, before: this.messages.get(id)?.mailboxIds ?? null });
  }
}
