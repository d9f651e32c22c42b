import { execFileSync } from "node:child_process";

import { IMAPAdapter, type IMAPAdapterOptions } from "@corvanta/core/adapters/imap";
import type { EmailStub } from "@corvanta/core/models/email";
import type { Changes } from "@corvanta/core/models/sync";
import type { ImapTransport } from "@corvanta/core/platform/nativeTcpTransport";
import { createDesktopTcpTransport } from "@corvanta/desktop-shared/platform/tcp";
import type { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import type { DovecotPeer } from "@corvanta/desktop-shared/testing/loopbackPeers";

import type { Database } from "../database";
import type { EmailRow } from "../repositories/emailRow";
import { ImapSyncStateRepo } from "../repositories/imapSyncStateRepo";
import { addAccount, mailboxRow, openTestMailStore } from "./mailStoreFixtures";

/** Every command line the client wrote, across all its connections. */
export class Transcript {
  readonly lines: string[] = [];
  connections = 0;

  /** A desktop transport whose writes are recorded. */
  readonly createTransport = (): ImapTransport => {
    this.connections += 1;
    const transport = createDesktopTcpTransport();
    const write = transport.write.bind(transport);
    transport.write = (data) => {
      for (const line of data.split("\r\n")) if (line !== "") this.lines.push(line);
      return write(data);
    };
    return transport;
  };

  /** Commands written from now on, without their tags. */
  from(): () => string[] {
    const start = this.lines.length;
    return () => this.lines.slice(start).map((line) => line.replace(/^A\d+ /, ""));
  }
}

let users = 0;

const capitalised = (word: string): string => word[0]?.toUpperCase() + word.slice(1);

export interface ImapTestAccount {
  user: string;
  accountId: string;
  db: Database;
  adapter: IMAPAdapter;
  transcript: Transcript;
  server: DovecotPeer;
  /** doveadm as another client of this user: `doveadm("flags add", "\\Seen", "mailbox", "INBOX", "ALL")`. */
  doveadm(command: string, ...args: string[]): string;
  deliver(message: string, mailbox?: string): void;
  /** A second adapter on the same account and store, as after a reconnect. */
  newAdapter(overrides?: Partial<IMAPAdapterOptions>): IMAPAdapter;
  dispose(): Promise<void>;
}

/** A fresh Dovecot user with its own encrypted store and an adapter on it, over the host's sockets. */
export async function openImapAccount(
  host: HostHarness,
  server: DovecotPeer,
  overrides: Partial<IMAPAdapterOptions> = {},
): Promise<ImapTestAccount> {
  users += 1;
  const user = `user${users}-${process.pid}`;
  const accountId = `acct-${users}`;
  // Its calls are never looked at: recording them would keep every body of a long run alive.
  const { db } = await openTestMailStore(host, { record: false });
  await addAccount(db, accountId);
  await db.mailboxes.upsertMany(
    (["inbox", "archive", "trash"] as const).map((role) =>
      mailboxRow(role === "inbox" ? "INBOX" : capitalised(role), { accountId, role }),
    ),
  );
  const transcript = new Transcript();
  const make = (more: Partial<IMAPAdapterOptions> = {}) =>
    new IMAPAdapter({
      host: "localhost",
      port: server.imapsPort ?? server.port,
      secure: server.imapsPort !== undefined,
      user,
      pass: "pass",
      accountId,
      accountName: "Work account",
      createTransport: transcript.createTransport,
      syncStateRepo: new ImapSyncStateRepo(db.driver),
      emailRepo: db.emails,
      ...overrides,
      ...more,
    });
  const adapter = make();
  const adapters = [adapter];
  const doveadm = (command: string, ...args: string[]): string =>
    execFileSync("doveadm", ["-c", server.config, ...command.split(" "), "-u", user, ...args], {
      encoding: "utf8",
    });
  return {
    user,
    accountId,
    db,
    adapter,
    transcript,
    server,
    doveadm,
    deliver: (message, mailbox) => server.deliver(user, message, mailbox),
    newAdapter: (more) => {
      const next = make(more);
      adapters.push(next);
      return next;
    },
    dispose: async () => {
      await Promise.all(adapters.map((each) => each.disconnect()));
      await db.driver.close();
    },
  };
}

function addressRow(address: EmailStub["from"]): EmailRow["from"] {
  return { address: address.email, displayName: address.name ?? null };
}

/** A delta's message as the store's row (what the sync engine writes). */
export function rowOf(email: EmailStub, now = Date.now()): EmailRow {
  return {
    accountId: email.accountId,
    id: email.id,
    threadId: email.threadId,
    messageId: email.messageId,
    inReplyTo: email.inReplyTo,
    references: email.references,
    from: addressRow(email.from),
    to: email.to.map(addressRow),
    cc: email.cc.map(addressRow),
    bcc: email.bcc.map(addressRow),
    replyTo: email.replyTo.map(addressRow),
    subject: email.subject,
    preview: email.preview,
    receivedAt: email.receivedAt.getTime(),
    sentAt: email.sentAt.getTime(),
    size: email.size,
    isRead: email.isRead,
    isStarred: email.isStarred,
    isDraft: email.isDraft,
    headers: email.headers,
    bodyHydrated: false,
    lastSyncedAt: now,
    replyLater: email.replyLater,
    pinned: email.pinned,
  };
}

/** Applies a delta to the store as the sync engine does: envelopes with their folders, then removals. */
export async function applyChanges(db: Database, accountId: string, changes: Changes): Promise<void> {
  const stubs = [...changes.added, ...changes.updated];
  await db.commitEnvelopes(
    accountId,
    "INBOX",
    stubs.map((stub) => rowOf(stub)),
    stubs.map((stub) => stub.mailboxIds),
  );
  if (changes.removedIds.length > 0) await db.emails.deleteMany(accountId, changes.removedIds);
}

/** The ids the store lists in a folder. */
export async function storedIds(db: Database, accountId: string, mailbox: string): Promise<string[]> {
  const rows = await db.emails.listByMailbox(accountId, mailbox, { limit: 100_000 });
  return rows.map((row) => row.id).sort();
}

/** A small message; the subject doubles as its Message-ID. */
export function message(subject: string, extra = ""): string {
  return (
    `From: "Jane Doe" <jane@example.org>\nTo: me@example.org\nSubject: ${subject}\n` +
    `Date: Tue, 5 Mar 2024 08:00:00 +0100\nMessage-ID: <${subject.replace(/\W/g, "")}@example.org>\n${extra}\nHello.\n`
  );
}
