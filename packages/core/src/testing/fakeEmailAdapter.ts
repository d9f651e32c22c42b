import { AdapterError } from "../adapters/adapterError";
import type {
  AdapterOperation,
  EmailAdapter,
  FolderIdChanges,
  FolderIdsPage,
  GetEmailOptions,
  MembershipChange,
  MessagePage,
  OptionalAdapterOperation,
  SentIds,
} from "../adapters/emailAdapter";
import { headerMessageId, messageIdKey, requireHeaderMessageId } from "../mail/messageId";
import { buildRawSourceFromEmail } from "../mail/rawSource";
import type { DraftEmail } from "../models/draft";
import type { Email, EmailStub, SentEmail, ThreadFlag } from "../models/email";
import type { Identity } from "../models/identity";
import type { Mailbox } from "../models/mailbox";
import type { Changes, FetchOptions, SyncState } from "../models/sync";
import { MemoryMailServer } from "./memoryMailServer";
import {
  ScriptedCalls,
  type OperationArgs,
  type OperationResult,
  type RecordedCall,
  type ScriptStep,
} from "./scriptedCalls";

export type { OperationArgs, OperationResult, RecordedCall, ScriptStep };

export interface FakeEmailAdapterOptions {
  accountId?: string;
  accountEmail?: string;
  provider?: string;
  /** Optional operations this adapter lacks, as a provider without the feature would. */
  without?: OptionalAdapterOperation[];
}

/** The envelope of a message, as list calls deliver it. */
export function stubOf(email: Email): EmailStub {
  const stub: EmailStub & Partial<Pick<Email, "bodyText" | "bodyHtml">> = { ...email };
  delete stub.bodyText;
  delete stub.bodyHtml;
  return stub;
}

function toOffset(token: string | null | undefined): number {
  const offset = Number(token ?? 0);
  return Number.isInteger(offset) && offset >= 0 ? offset : 0;
}

function receivedIn(email: Email, options: FetchOptions): boolean {
  const at = email.receivedAt.getTime();
  if (options.sinceDate && at < options.sinceDate.getTime()) return false;
  if (options.receivedAfter !== undefined && at < options.receivedAfter) return false;
  return options.receivedBefore === undefined || at < options.receivedBefore;
}

/**
 * A scriptable adapter over an in-memory server for tests of the code that
 * drives adapters. It records every call; a test scripts results, delays and
 * failures per operation, and unscripted calls behave like a small provider.
 */
export class FakeEmailAdapter implements EmailAdapter {
  readonly server: MemoryMailServer;
  readonly provider: string;
  private connected = false;
  private readonly scripted = new ScriptedCalls();

  constructor(options: FakeEmailAdapterOptions = {}) {
    this.server = new MemoryMailServer(
      options.accountId ?? "account-1",
      options.accountEmail ?? "me@example.com",
    );
    this.provider = options.provider ?? "fake";
    // An own property shadows the method, so probing finds the operation missing.
    for (const operation of options.without ?? []) {
      Object.defineProperty(this, operation, { value: undefined, enumerable: false });
    }
  }

  /** Queues answers used once each, in order, before the in-memory behaviour. */
  script<K extends AdapterOperation>(operation: K, ...steps: ScriptStep<K>[]): this {
    this.scripted.queue(operation, steps);
    return this;
  }

  /** An answer for every call until cleared with `null`. */
  scriptAlways<K extends AdapterOperation>(operation: K, step: ScriptStep<K> | null): this {
    this.scripted.always(operation, step);
    return this;
  }

  get calls(): readonly RecordedCall[] {
    return this.scripted.calls;
  }

  callsOf<K extends AdapterOperation>(operation: K): OperationArgs<K>[] {
    return this.scripted.callsOf(operation);
  }

  private call<K extends AdapterOperation>(
    operation: K,
    args: OperationArgs<K>,
    fallback: () => OperationResult<K> | Promise<OperationResult<K>>,
  ): Promise<OperationResult<K>> {
    return this.scripted.call(operation, args, fallback);
  }

  private callSync<K extends AdapterOperation>(
    operation: K,
    args: OperationArgs<K>,
    fallback: () => OperationResult<K>,
  ): OperationResult<K> {
    return this.scripted.callSync(operation, args, fallback);
  }

  private gone(id: string): AdapterError {
    return new AdapterError("gone", `no message ${id}`, { provider: this.provider, httpStatus: 404 });
  }

  private requireEmail(id: string): Email {
    const email = this.server.messages.get(id);
    if (!email) throw this.gone(id);
    return email;
  }

  private listed(mailboxId: string, options: FetchOptions = {}): Email[] {
    return this.server.inMailbox(mailboxId).filter((email) => receivedIn(email, options));
  }

  private page(mailboxId: string, options: FetchOptions = {}): { emails: Email[]; next: string | null } {
    const all = this.listed(mailboxId, options);
    const start = toOffset(options.pageToken);
    const end = options.limit === undefined ? all.length : start + options.limit;
    return { emails: all.slice(start, end), next: end < all.length ? String(end) : null };
  }

  connect(...args: Parameters<EmailAdapter["connect"]>): Promise<void> {
    return this.call("connect", args, () => {
      this.connected = true;
    });
  }

  disconnect(): Promise<void> {
    return this.call("disconnect", [], () => {
      this.connected = false;
    });
  }

  onSuspend(): Promise<void> {
    return this.call("onSuspend", [], () => undefined);
  }

  onResume(): Promise<void> {
    return this.call("onResume", [], () => undefined);
  }

  isConnected(): boolean {
    return this.callSync("isConnected", [], () => this.connected);
  }

  getMailboxes(): Promise<Mailbox[]> {
    return this.call("getMailboxes", [], () => this.server.listMailboxes());
  }

  getEmails(mailboxId: string, options?: FetchOptions): Promise<Email[]> {
    return this.call("getEmails", [mailboxId, options], () => this.page(mailboxId, options).emails);
  }

  listMessages(mailboxId: string, options?: FetchOptions): Promise<EmailStub[]> {
    return this.call("listMessages", [mailboxId, options], () =>
      this.page(mailboxId, options).emails.map(stubOf),
    );
  }

  listMessagesPage(mailboxId: string, options?: FetchOptions): Promise<MessagePage> {
    return this.call("listMessagesPage", [mailboxId, options], () => {
      const { emails, next } = this.page(mailboxId, options);
      return { stubs: emails.map(stubOf), nextPageToken: next };
    });
  }

  listFolderIdsPage(
    mailboxId: string,
    page: { pageToken: string | null; limit: number },
  ): Promise<FolderIdsPage> {
    return this.call("listFolderIdsPage", [mailboxId, page], () => {
      const all = this.listed(mailboxId);
      const { emails, next } = this.page(mailboxId, { limit: page.limit, pageToken: page.pageToken ?? "0" });
      return {
        ids: emails.map((email) => ({ emailId: email.id, sortReceivedAt: email.receivedAt.getTime() })),
        nextPageToken: next,
        queryState: String(this.server.currentSeq),
        total: all.length,
      };
    });
  }

  getFolderIdChanges(mailboxId: string, queryState: string): Promise<FolderIdChanges> {
    return this.call("getFolderIdChanges", [mailboxId, queryState], () => {
      const newQueryState = String(this.server.currentSeq);
      const since = Number(queryState);
      if (!this.server.canAnswer(since))
        return { added: [], removed: [], newQueryState, requiresRestart: true };
      const changes: FolderIdChanges = { added: [], removed: [], newQueryState, requiresRestart: false };
      for (const [id, before] of this.server.touchedSince(since)) {
        const email = this.server.messages.get(id);
        const wasIn = before?.includes(mailboxId) ?? false;
        const isIn = email?.mailboxIds.includes(mailboxId) ?? false;
        if (wasIn && !isIn) changes.removed.push(id);
        if (!wasIn && isIn && email)
          changes.added.push({ emailId: id, sortReceivedAt: email.receivedAt.getTime() });
      }
      return changes;
    });
  }

  getEnvelopesByIds(ids: string[], options?: { signal?: AbortSignal }): Promise<EmailStub[]> {
    return this.call("getEnvelopesByIds", [ids, options], () =>
      ids.flatMap((id) => {
        const email = this.server.messages.get(id);
        return email ? [stubOf(email)] : [];
      }),
    );
  }

  getEmail(id: string, options?: GetEmailOptions): Promise<Email> {
    return this.call("getEmail", [id, options], () => this.requireEmail(id));
  }

  getRawSource(id: string, options?: { signal?: AbortSignal }): Promise<string> {
    return this.call("getRawSource", [id, options], () => buildRawSourceFromEmail(this.requireEmail(id)));
  }

  findStarred(options?: { limit?: number }): Promise<Email[]> {
    return this.call("findStarred", [options], () =>
      [...this.server.messages.values()]
        .filter((email) => email.isStarred)
        .sort((a, b) => b.receivedAt.getTime() - a.receivedAt.getTime())
        .slice(0, options?.limit),
    );
  }

  downloadBlob(blobId: string, contentType: string, name = "blob"): Promise<Uint8Array> {
    return this.call("downloadBlob", [blobId, contentType, name], () => {
      for (const email of this.server.messages.values()) {
        const data = email.attachments.find((attachment) => attachment.id === blobId)?.data;
        if (data) return data;
      }
      throw new AdapterError("gone", `no blob ${blobId}`, { provider: this.provider, httpStatus: 404 });
    });
  }

  private updateEach(ids: string[], change: (email: Email) => Partial<Email>): void {
    for (const id of ids) this.server.update(id, change);
  }

  markAsRead(ids: string[]): Promise<void> {
    return this.call("markAsRead", [ids], () => this.updateEach(ids, () => ({ isRead: true })));
  }

  markAsUnread(ids: string[]): Promise<void> {
    return this.call("markAsUnread", [ids], () => this.updateEach(ids, () => ({ isRead: false })));
  }

  setStarred(ids: string[], starred: boolean): Promise<void> {
    return this.call("setStarred", [ids, starred], () =>
      this.updateEach(ids, () => ({ isStarred: starred })),
    );
  }

  moveToMailbox(ids: string[], targetMailboxId: string, sourceMailboxIds?: string[]): Promise<void> {
    return this.call("moveToMailbox", [ids, targetMailboxId, sourceMailboxIds], () =>
      this.updateEach(ids, (email) => {
        const kept = sourceMailboxIds ? email.mailboxIds.filter((id) => !sourceMailboxIds.includes(id)) : [];
        return { mailboxIds: [...new Set([...kept, targetMailboxId])] };
      }),
    );
  }

  modifyMailboxMemberships(ids: string[], change: MembershipChange): Promise<void> {
    return this.call("modifyMailboxMemberships", [ids, change], () => {
      if (change.add.length === 0 && change.remove.length === 0) return;
      this.updateEach(ids, (email) => ({
        mailboxIds: [
          ...new Set([...email.mailboxIds.filter((id) => !change.remove.includes(id)), ...change.add]),
        ],
      }));
    });
  }

  archive(ids: string[]): Promise<void> {
    return this.call("archive", [ids], () => {
      const inbox = this.server.mailboxIdOf("inbox");
      const archive = this.server.mailboxIdOf("archive");
      this.updateEach(ids, (email) => ({
        mailboxIds: [...new Set([...email.mailboxIds.filter((id) => id !== inbox), archive])],
      }));
    });
  }

  trash(ids: string[]): Promise<void> {
    return this.call("trash", [ids], () =>
      this.updateEach(ids, () => ({ mailboxIds: [this.server.mailboxIdOf("trash")] })),
    );
  }

  setThreadFlag(threadId: string, flag: ThreadFlag, value: boolean): Promise<void> {
    return this.call("setThreadFlag", [threadId, flag, value], () => {
      const ids = [...this.server.messages.values()].filter((e) => e.threadId === threadId).map((e) => e.id);
      this.updateEach(ids, () => ({ [flag]: value }));
    });
  }

  permanentlyDelete(ids: string[]): Promise<void> {
    return this.call("permanentlyDelete", [ids], () => ids.forEach((id) => this.server.remove(id)));
  }

  createMailbox(name: string, parentId: string | null): Promise<string> {
    return this.call("createMailbox", [name, parentId], () =>
      this.server.addMailbox(name, null, undefined, parentId),
    );
  }

  private requireMailbox(mailboxId: string): Mailbox {
    const mailbox = this.server.mailboxes.get(mailboxId);
    if (!mailbox) throw new AdapterError("gone", `no mailbox ${mailboxId}`, { provider: this.provider });
    return mailbox;
  }

  renameMailbox(mailboxId: string, name: string): Promise<void> {
    return this.call("renameMailbox", [mailboxId, name], () => {
      this.requireMailbox(mailboxId).name = name;
    });
  }

  moveMailbox(mailboxId: string, parentId: string | null): Promise<void> {
    return this.call("moveMailbox", [mailboxId, parentId], () => {
      this.requireMailbox(mailboxId).parentId = parentId;
    });
  }

  deleteMailbox(mailboxId: string): Promise<void> {
    return this.call("deleteMailbox", [mailboxId], () => {
      this.requireMailbox(mailboxId);
      for (const email of this.server.inMailbox(mailboxId)) this.server.remove(email.id);
      this.server.mailboxes.delete(mailboxId);
    });
  }

  setIdentities(identities: Identity[]): void {
    this.callSync("setIdentities", [identities], () => {
      this.server.identities = identities;
    });
  }

  getIdentities(): Promise<Identity[]> {
    return this.call("getIdentities", [], () => this.server.identities);
  }

  /** The message a draft becomes on the server, in the given folder. */
  private fromDraft(draft: DraftEmail, fields: Partial<Email>): Email {
    return this.server.newEmail({
      inReplyTo: draft.inReplyTo ?? null,
      references: draft.references ?? [],
      to: draft.to,
      cc: draft.cc,
      bcc: draft.bcc,
      subject: draft.subject,
      preview: draft.bodyText.slice(0, 80),
      bodyText: draft.bodyText,
      bodyHtml: draft.bodyHtml,
      size: draft.bodyText.length + draft.bodyHtml.length,
      isRead: true,
      attachments: draft.attachments,
      attachmentCount: draft.attachments.length,
      ...fields,
    });
  }

  private deliver(draft: DraftEmail): Email {
    // Checked before anything is stored: a bad id must not leave half a message behind.
    const messageId =
      draft.messageId === undefined
        ? `<${this.server.newId("sent")}@fake.invalid>`
        : requireHeaderMessageId(draft.messageId, this.provider);
    const { identities } = this.server;
    const sender =
      identities.find((i) => i.id === draft.fromIdentityId) ?? identities.find((i) => i.isPrimary);
    const email = this.fromDraft(draft, {
      mailboxIds: [this.server.mailboxIdOf("sent")],
      messageId,
      from: sender
        ? { email: sender.email, ...(sender.displayName && { name: sender.displayName }) }
        : { email: this.server.accountEmail },
      headers: { "message-id": messageId, subject: draft.subject },
    });
    if (draft.providerDraftId) this.server.remove(draft.providerDraftId);
    this.server.put(email);
    return email;
  }

  sendEmail(draft: DraftEmail): Promise<SentEmail> {
    return this.call("sendEmail", [draft], () => this.deliver(draft));
  }

  sendEmailReturningIds(draft: DraftEmail): Promise<SentIds> {
    return this.call("sendEmailReturningIds", [draft], () => {
      const email = this.deliver(draft);
      return { emailId: email.id, submissionId: `submission-${email.id}` };
    });
  }

  findSentByMessageId(messageId: string): Promise<boolean> {
    return this.call("findSentByMessageId", [messageId], () => {
      const key = messageIdKey(messageId);
      if (key === "") return false;
      return [...this.server.messages.values()].some((e) => !e.isDraft && messageIdKey(e.messageId) === key);
    });
  }

  saveDraft(draft: DraftEmail): Promise<DraftEmail> {
    return this.call("saveDraft", [draft], () => {
      // Drafts are not edited in place: the old one goes, a new one takes its place.
      if (draft.providerDraftId) this.server.remove(draft.providerDraftId);
      const id = this.server.newId("email");
      this.server.put(
        this.fromDraft(draft, {
          id,
          mailboxIds: [this.server.mailboxIdOf("drafts")],
          messageId: headerMessageId(draft.messageId) ?? "",
          isDraft: true,
          providerDraftRef: id,
        }),
      );
      return { ...draft, providerDraftId: id };
    });
  }

  getChanges(state: SyncState, options?: Parameters<EmailAdapter["getChanges"]>[1]): Promise<Changes> {
    return this.call("getChanges", [state, options], () => {
      const newState = { cursor: String(this.server.currentSeq), lastSyncedAt: new Date() };
      const empty: Changes = { added: [], updated: [], removedIds: [], newState };
      if (state.cursor === null) return empty;
      const since = Number(state.cursor);
      if (!this.server.canAnswer(since)) return { ...empty, requiresResync: true };
      const changes = empty;
      for (const [id, before] of this.server.touchedSince(since)) {
        const email = this.server.messages.get(id);
        if (!email) changes.removedIds.push(id);
        else (before === null ? changes.added : changes.updated).push(stubOf(email));
      }
      return changes;
    });
  }
}
