import type { Email, EmailBody, EmailStub, SentEmail, ThreadFlag } from "../../models/email";
import type { DraftEmail } from "../../models/draft";
import type { Identity } from "../../models/identity";
import type { Mailbox, MailboxRole } from "../../models/mailbox";
import type { Changes, FetchOptions } from "../../models/sync";
import type { TcpTransportFactory } from "../../platform/nativeTcpTransport";
import { getOpenTracking, type OpenTracking } from "../../platform/openTracking";
import { buildRawSourceFromEmail } from "../../mail/rawSource";
import { AbortError, isAbortError } from "../abort";
import type {
  EmailAdapter,
  GetChangesOptions,
  GetEmailOptions,
  MessagePage,
  SignalOptions,
} from "../emailAdapter";
import { providerFromHost, quirksFor, type ServerQuirks } from "../quirks";
import { decodeTransferEncoding } from "./binaryText";
import { parseBodystructure } from "./bodystructure";
import { categorizeImapError } from "./categorizeImapError";
import type { ImapClient } from "./client";
import { ImapConnection, openImapClient, type ImapLogin } from "./connection";
import { emailBodyFromRaw, emailFromRaw, fetchRawMessage } from "./fullFetch";
import { type FinishMessage, FullMessageBatcher } from "./fullMessageBatcher";
import { PagedSearches } from "./pagedSearches";
import { headerToEmail } from "./headerToEmail";
import { newestUids, sinceCriterion, uidPage } from "./listing";
import { stubOf, type ImapLocalEmails } from "./localEmails";
import { listMailboxes } from "./mailboxListing";
import { groupByMailbox, parseBlobId, parseEmailId, requireEmailId } from "./messageIds";
import { MovedIds } from "./movedIds";
import { MoveTargets } from "./moveTargets";
import { transferEncodingOf } from "./partEncoding";
import type { ImapSession, StoreAction } from "./session";
import { findStarredEmails } from "./starred";
import { getInboxChanges, type DeltaSessionFlags } from "./sync/inboxDelta";
import type { ImapSyncStateRepo } from "./syncState";
import { setThreadFlagOnServer } from "./threadFlags";
import { findImapSentByMessageId } from "./send/findSent";
import { saveImapDraft } from "./send/saveDraft";
import type { SendContext } from "./send/sendContext";
import { sendImapEmail } from "./send/sendEmail";

export interface ImapSmtpOptions {
  host: string;
  port: number;
  security?: "implicit" | "starttls" | "plain";
  user: string;
  pass: string;
  createTransport?: TcpTransportFactory;
}

export interface IMAPAdapterOptions {
  host: string;
  port: number;
  /** TLS from the first byte. */
  secure: boolean;
  user: string;
  pass: string;
  accountId: string;
  accountName: string;
  createTransport: TcpTransportFactory;
  smtp?: ImapSmtpOptions;
  senderName?: string;
  openTrackingEnabled?: boolean;
  /** Absent: the registered open tracking; null: none. */
  openTracking?: OpenTracking | null;
  userIdentities?: Identity[];
  syncStateRepo: ImapSyncStateRepo;
  emailRepo: ImapLocalEmails;
}

const DEFAULT_LIMIT = 50;

/** A generic IMAP account: one connection for fetching and changing, others only for IDLE and sending. */
export class IMAPAdapter implements EmailAdapter {
  readonly quirks: ServerQuirks;
  private readonly connection: ImapConnection;
  private readonly login: ImapLogin;
  private delimiter = "/";
  private delimiterKnown = false;
  private identities: Identity[];
  private readonly moveTargets = new MoveTargets();
  private readonly movedIds = new MovedIds();
  private readonly deltaFlags: DeltaSessionFlags = { huskRepairDone: false, sweptMailboxes: new Set() };
  // Bodies asked for together (the hydrator keeps several in flight, and names those it wants next) share one command.
  private readonly pagedSearches = new PagedSearches();
  private readonly fullMessages = new FullMessageBatcher(() => this.ensureConnected(), fetchRawMessage);

  constructor(private readonly options: IMAPAdapterOptions) {
    if (!options.syncStateRepo) throw new Error("IMAPAdapter: syncStateRepo is required");
    if (!options.emailRepo) throw new Error("IMAPAdapter: emailRepo is required");
    this.quirks = quirksFor(providerFromHost(options.host));
    this.login = {
      host: options.host,
      port: options.port,
      secure: options.secure,
      user: options.user,
      pass: options.pass,
      createTransport: options.createTransport,
    };
    this.connection = new ImapConnection(this.login);
    this.identities = [...(options.userIdentities ?? [])];
  }

  get accountId(): string {
    return this.options.accountId;
  }

  /** The connection every operation uses, logged in. */
  ensureConnected(): Promise<ImapClient> {
    return this.connection.ensureConnected();
  }

  /** Runs an operation on the connection; every failure leaves it categorised. */
  private async run<T>(operation: (client: ImapClient) => Promise<T>): Promise<T> {
    try {
      return await operation(await this.ensureConnected());
    } catch (error) {
      throw categorizeImapError(error);
    }
  }

  private inMailbox<T>(mailbox: string, action: (session: ImapSession) => Promise<T>): Promise<T> {
    return this.run((client) => client.withMailbox(mailbox, action));
  }

  async connect(): Promise<void> {
    await this.run(async () => undefined);
  }

  disconnect(): Promise<void> {
    return this.connection.disconnect();
  }

  onSuspend(): Promise<void> {
    return this.disconnect();
  }

  async onResume(): Promise<void> {}

  isConnected(): boolean {
    return this.connection.isConnected();
  }

  private async listing(counts: boolean): Promise<Mailbox[]> {
    const found = await this.run((client) =>
      client.exclusive((session) =>
        listMailboxes(session, this.options.accountId, this.delimiter, this.quirks, counts),
      ),
    );
    if (found.delimiter !== null) this.delimiter = found.delimiter;
    this.delimiterKnown = true;
    return found.mailboxes;
  }

  /** The hierarchy delimiter, listing first when none was learned yet: a path built with a guess names another folder. */
  private async knownDelimiter(): Promise<string> {
    if (!this.delimiterKnown) await this.listing(false);
    return this.delimiter;
  }

  getMailboxes(): Promise<Mailbox[]> {
    return this.listing(true);
  }

  private newestHeaders(mailbox: string, criteria: string, limit: number): Promise<Email[]> {
    if (criteria === "ALL") return this.newestByPosition(mailbox, limit);
    return this.inMailbox(mailbox, async (session) => {
      const uids = newestUids(await session.search(criteria), limit);
      return this.mapped(await session.fetchHeaders(uids), mailbox, uids);
    });
  }

  /** The newest messages by position: a fresh SELECT counts them, so no UID list of the whole folder comes first. */
  private newestByPosition(mailbox: string, limit: number): Promise<Email[]> {
    return this.run((client) =>
      client.exclusive(async (session) => {
        const { exists } = await session.selectMailbox(mailbox);
        const rows = await session.fetchNewestHeaders(exists, limit);
        const uids = rows.map((row) => row.uid).sort((a, b) => b - a);
        return this.mapped(rows, mailbox, uids);
      }),
    );
  }

  /** Header rows as messages, in the order of `uids`. */
  private mapped(
    rows: Parameters<typeof headerToEmail>[0][],
    mailbox: string,
    uids: readonly number[],
  ): Email[] {
    const byUid = new Map(rows.map((row) => [row.uid, row]));
    return uids.flatMap((uid) => {
      const row = byUid.get(uid);
      return row ? [headerToEmail(row, mailbox, this.options.accountId)] : [];
    });
  }

  getEmails(mailboxId: string, options: FetchOptions = {}): Promise<Email[]> {
    return this.newestHeaders(mailboxId, "ALL", options.limit ?? DEFAULT_LIMIT);
  }

  async listMessages(mailboxId: string, options: FetchOptions = {}): Promise<EmailStub[]> {
    const criteria = options.sinceDate ? sinceCriterion(options.sinceDate) : "ALL";
    const emails = await this.newestHeaders(mailboxId, criteria, options.limit ?? DEFAULT_LIMIT);
    return emails.map(stubOf);
  }

  listMessagesPage(mailboxId: string, options: FetchOptions = {}): Promise<MessagePage> {
    const after = options.receivedAfter;
    // A bound at or before the epoch leaves out only what is dated before it, which the page drops
    // itself: a SINCE search has the server read every message's date, for each listing anew
    // (100 ms in a folder of 20,000 here, beside 30 for ALL).
    const dated = after !== undefined && after > 0;
    const criteria = dated ? sinceCriterion(new Date(after)) : "ALL";
    return this.inMailbox(mailboxId, async (session) => {
      const page = uidPage(
        await this.pagedSearch(session, mailboxId, criteria, options.pageToken),
        options.limit ?? DEFAULT_LIMIT,
        options.pageToken,
      );
      const rows = await session.fetchHeaders(page.uids);
      const stubs = this.mapped(rows, mailboxId, page.uids).map(stubOf);
      return {
        stubs:
          after === undefined || dated ? stubs : stubs.filter((stub) => stub.receivedAt.getTime() >= after),
        nextPageToken: page.nextPageToken,
      };
    });
  }

  /** A listing's first page searches; its later pages page through that answer. */
  private async pagedSearch(
    session: ImapSession,
    mailbox: string,
    criteria: string,
    pageToken: string | undefined,
  ): Promise<readonly number[]> {
    const uidValidity = session.selectedUidValidity;
    const kept = pageToken === undefined ? null : this.pagedSearches.take(mailbox, uidValidity, criteria);
    if (kept) return kept;
    const ascending = await session.search(criteria);
    this.pagedSearches.keep(mailbox, uidValidity, criteria, ascending);
    return ascending;
  }

  getEmail(id: string, options: GetEmailOptions = {}): Promise<Email> {
    return this.fetchFull(id, options, (raw, ref) => emailFromRaw(raw, ref, this.options.accountId));
  }

  /** Fetched as `getEmail` fetches, sharing its commands, but the headers are not read into an envelope. */
  getEmailBody(id: string, options: GetEmailOptions = {}): Promise<EmailBody> {
    return this.fetchFull(id, options, emailBodyFromRaw);
  }

  private async fetchFull<T>(id: string, options: GetEmailOptions, finish: FinishMessage<T>): Promise<T> {
    // A running IMAP command cannot be cancelled: only an abort before the start is honoured.
    if (options.signal?.aborted) throw new AbortError("Aborted");
    try {
      const ref = requireEmailId(id);
      const upcoming = (options.upcoming ?? []).flatMap((next) => parseEmailId(next) ?? []);
      return await this.fullMessages.fetch(ref, finish, upcoming);
    } catch (error) {
      if (isAbortError(error)) throw error;
      throw categorizeImapError(error);
    }
  }

  async getRawSource(id: string, options: SignalOptions = {}): Promise<string> {
    return buildRawSourceFromEmail(await this.getEmail(id, options));
  }

  downloadBlob(blobId: string): Promise<Uint8Array> {
    const ref = parseBlobId(blobId);
    if (!ref) {
      return Promise.reject(
        new Error(`IMAPAdapter.downloadBlob: blob id "${blobId}" must be encoded as "mailbox\\0uid\\0part"`),
      );
    }
    return this.inMailbox(ref.mailbox, async (session) => {
      const decoded = await session.fetchDecodedPart(ref.uid, ref.part);
      if (decoded !== null) return decoded;
      const [structure, content] = await Promise.all([
        session.fetchBodystructure(ref.uid),
        session.fetchPart(ref.uid, ref.part),
      ]);
      return decodeTransferEncoding(content, transferEncodingOf(parseBodystructure(structure), ref.part));
    });
  }

  private async storeFlags(ids: string[], action: StoreAction, flag: string): Promise<void> {
    const groups = groupByMailbox(ids.map((id) => this.currentRef(id)));
    for (const [mailbox, uids] of groups) {
      await this.inMailbox(mailbox, (session) => session.store(uids, action, [flag]));
    }
  }

  markAsRead(ids: string[]): Promise<void> {
    return this.storeFlags(ids, "+FLAGS", "\\Seen");
  }

  markAsUnread(ids: string[]): Promise<void> {
    return this.storeFlags(ids, "-FLAGS", "\\Seen");
  }

  setStarred(ids: string[], starred: boolean): Promise<void> {
    return this.storeFlags(ids, starred ? "+FLAGS" : "-FLAGS", "\\Flagged");
  }

  /** Where a change to the message must go: its copy when this connection moved it. */
  private currentRef(id: string) {
    return requireEmailId(this.movedIds.current(id));
  }

  async moveToMailbox(ids: string[], targetMailboxId: string): Promise<void> {
    for (const id of ids) {
      const ref = this.currentRef(id);
      const copies = await this.inMailbox(ref.mailbox, (session) => session.move([ref.uid], targetMailboxId));
      this.moveTargets.record(targetMailboxId, 1, copies);
      this.movedIds.record(ref.mailbox, targetMailboxId, copies);
    }
  }

  private async mailboxWithRole(role: MailboxRole): Promise<string> {
    const mailbox = (await this.listing(false)).find((candidate) => candidate.role === role);
    if (!mailbox) throw categorizeImapError(new Error(`No ${role} mailbox found`));
    return mailbox.id;
  }

  async archive(ids: string[]): Promise<void> {
    await this.moveToMailbox(ids, await this.mailboxWithRole("archive"));
  }

  async trash(ids: string[]): Promise<void> {
    await this.moveToMailbox(ids, await this.mailboxWithRole("trash"));
  }

  async permanentlyDelete(ids: string[]): Promise<void> {
    for (const id of ids) {
      const ref = this.currentRef(id);
      await this.inMailbox(ref.mailbox, (session) => session.expunge([ref.uid]));
    }
  }

  async createMailbox(name: string, parentId: string | null): Promise<string> {
    const path = parentId ? `${parentId}${await this.knownDelimiter()}${name}` : name;
    await this.run((client) => client.createMailbox(path));
    return path;
  }

  async renameMailbox(mailboxId: string, name: string): Promise<void> {
    const delimiter = await this.knownDelimiter();
    const at = mailboxId.lastIndexOf(delimiter);
    const path = at > 0 ? `${mailboxId.slice(0, at)}${delimiter}${name}` : name;
    await this.run((client) => client.renameMailbox(mailboxId, path));
  }

  /** Re-parents a folder by renaming its path; its own name stays. */
  async moveMailbox(mailboxId: string, parentId: string | null): Promise<void> {
    const delimiter = await this.knownDelimiter();
    const name = mailboxId.slice(mailboxId.lastIndexOf(delimiter) + 1);
    const path = parentId ? `${parentId}${delimiter}${name}` : name;
    if (path === mailboxId) return;
    await this.run((client) => client.renameMailbox(mailboxId, path));
  }

  async deleteMailbox(mailboxId: string): Promise<void> {
    await this.run((client) => client.deleteMailbox(mailboxId));
  }

  async findStarred(options: { limit?: number } = {}): Promise<Email[]> {
    const mailboxes = await this.listing(false);
    return this.run((client) =>
      findStarredEmails(client, mailboxes, options.limit ?? DEFAULT_LIMIT, this.options.accountId),
    );
  }

  setThreadFlag(threadId: string, flag: ThreadFlag, value: boolean): Promise<void> {
    return this.run((client) =>
      setThreadFlagOnServer(client, this.options.emailRepo, this.options.accountId, threadId, flag, value),
    );
  }

  setIdentities(identities: Identity[]): void {
    this.identities = [...identities];
  }

  async getIdentities(): Promise<Identity[]> {
    if (this.identities.length > 0) return [...this.identities];
    const { accountId, user, senderName } = this.options;
    return [
      {
        id: `${accountId}:primary`,
        accountId,
        email: user,
        // Never the account's name: that is how the user labels the account, not how they sign.
        displayName: senderName ?? "",
        isPrimary: true,
      },
    ];
  }

  private sendContext(): SendContext {
    return {
      accountId: this.options.accountId,
      smtp: this.options.smtp,
      imapTransport: this.options.createTransport,
      openTrackingEnabled: this.options.openTrackingEnabled ?? false,
      openTracking: this.options.openTracking === undefined ? getOpenTracking() : this.options.openTracking,
      identities: () => this.getIdentities(),
      mailboxWithRole: async (role) =>
        (await this.listing(false)).find((mailbox) => mailbox.role === role)?.id ?? null,
      inMailbox: (mailbox, action) => this.inMailbox(mailbox, action),
      onConnection: (action) => this.run((client) => client.exclusive(action)),
    };
  }

  /** Every failure of sending and drafts leaves categorised, SMTP's included. */
  private async categorised<T>(operation: () => Promise<T>): Promise<T> {
    try {
      return await operation();
    } catch (error) {
      throw categorizeImapError(error);
    }
  }

  sendEmail(draft: DraftEmail): Promise<SentEmail> {
    return this.categorised(() => sendImapEmail(this.sendContext(), draft));
  }

  saveDraft(draft: DraftEmail): Promise<DraftEmail> {
    return this.categorised(() => saveImapDraft(this.sendContext(), draft));
  }

  findSentByMessageId(messageId: string): Promise<boolean> {
    return this.categorised(() => findImapSentByMessageId(this.sendContext(), messageId));
  }

  getChanges(_since: unknown, options: GetChangesOptions = {}): Promise<Changes> {
    return getInboxChanges(
      {
        accountId: this.options.accountId,
        connect: () => this.ensureConnected(),
        syncState: this.options.syncStateRepo,
        emails: this.options.emailRepo,
        quirks: this.quirks,
        moveTargets: this.moveTargets,
        flags: this.deltaFlags,
      },
      options,
    );
  }

  /** A new connection, logged in with the mailbox selected, for IDLE; the caller owns it. */
  async createIdleClient(mailbox = "INBOX"): Promise<ImapClient> {
    const client = await openImapClient(this.login);
    try {
      await client.select(mailbox);
    } catch (error) {
      await client.logout();
      throw categorizeImapError(error);
    }
    return client;
  }
}
