import type { Credentials } from "../models/credentials";
import type { DraftEmail } from "../models/draft";
import type { Email, EmailBody, EmailStub, SentEmail, ThreadFlag } from "../models/email";
import type { Identity } from "../models/identity";
import type { Mailbox } from "../models/mailbox";
import type { Changes, FetchOptions, SyncState } from "../models/sync";

export interface SignalOptions {
  signal?: AbortSignal;
}

export interface GetEmailOptions extends SignalOptions {
  /**
   * Ids the caller will most likely ask for next, in that order: an adapter
   * may fetch them along with this one and keep them a short while. A hint
   * only: nothing fails because of it.
   */
  upcoming?: readonly string[];
}

export interface MessagePage {
  stubs: EmailStub[];
  /** Null on the last page. */
  nextPageToken: string | null;
}

export interface FolderIdEntry {
  emailId: string;
  /** Epoch ms the folder sorts by. */
  sortReceivedAt: number;
}

export interface FolderIdsPage {
  ids: FolderIdEntry[];
  nextPageToken: string | null;
  queryState: string;
  total: number | null;
}

export interface FolderIdChanges {
  added: FolderIdEntry[];
  /** An id both removed and added only moved within the folder. */
  removed: string[];
  newQueryState: string;
  requiresRestart: boolean;
}

export interface MembershipChange {
  add: string[];
  remove: string[];
}

export interface SentIds {
  emailId: string;
  submissionId: string;
}

/** Local knowledge an adapter may reconcile a provider view against; every look-up reads the store. */
export interface GetChangesOptions {
  signal?: AbortSignal;
  /** Is the id in the local store. */
  isKnownEmailId?(id: string): Promise<boolean>;
  getKnownEmailFlags?(id: string): Promise<{ isRead: boolean } | null>;
  /** Cached inbox messages without a pending local change. */
  listKnownInboxEmails?(limit: number): Promise<{ id: string; receivedAtMs: number }[]>;
  /**
   * Stores part of the delta's `added` ahead of the rest, so a long listing
   * shows as it arrives; resolves once the part is stored. What an adapter
   * hands here it leaves out of the `added` it returns. A part may be handed
   * over while the one before is still being stored: parts are stored in the
   * order given, and once one fails every later one fails with it.
   */
  storeAdded?(part: EmailStub[]): Promise<void>;
}

/**
 * The one interface every mail provider is reached through. Optional members
 * may be missing; a missing one turns its feature off for the account, so
 * callers probe with `supports` before use.
 */
export interface EmailAdapter {
  /** Prepares the connection (loads stored credentials); may do nothing. */
  connect(credentials: Credentials): Promise<void>;
  /** Local only: never revokes tokens. */
  disconnect(): Promise<void>;
  /** The system is going to sleep or offline. */
  onSuspend?(): Promise<void>;
  onResume?(): Promise<void>;
  isConnected(): boolean;

  /** The full current folder list with counts. */
  getMailboxes(): Promise<Mailbox[]>;
  /** Newest first, with bodies where the provider gives them. */
  getEmails(mailboxId: string, options?: FetchOptions): Promise<Email[]>;
  /** Newest first; at most `limit`. */
  listMessages(mailboxId: string, options?: FetchOptions): Promise<EmailStub[]>;
  listMessagesPage?(mailboxId: string, options?: FetchOptions): Promise<MessagePage>;
  /** One page of a folder's full id list. */
  listFolderIdsPage?(
    mailboxId: string,
    page: { pageToken: string | null; limit: number },
  ): Promise<FolderIdsPage>;
  getFolderIdChanges?(mailboxId: string, queryState: string): Promise<FolderIdChanges>;
  /** Ids unknown to the server are left out. */
  getEnvelopesByIds?(ids: string[], options?: SignalOptions): Promise<EmailStub[]>;
  /** The full message; a missing one fails with "gone". */
  getEmail(id: string, options?: GetEmailOptions): Promise<Email>;
  /** The bodies and attachments alone, where that costs less than the whole message; a missing one fails with "gone". */
  getEmailBody?(id: string, options?: GetEmailOptions): Promise<EmailBody>;
  /** RFC 5322 source. */
  getRawSource?(id: string, options?: SignalOptions): Promise<string>;
  findStarred?(options?: { limit?: number }): Promise<Email[]>;
  downloadBlob(blobId: string, contentType: string, name?: string): Promise<Uint8Array>;

  markAsRead(ids: string[]): Promise<void>;
  markAsUnread(ids: string[]): Promise<void>;
  setStarred(ids: string[], starred: boolean): Promise<void>;
  moveToMailbox(ids: string[], targetMailboxId: string, sourceMailboxIds?: string[]): Promise<void>;
  /** The label model: its presence turns on label editing. Empty ids or changes do nothing. */
  modifyMailboxMemberships?(ids: string[], change: MembershipChange): Promise<void>;
  /** With the provider's own meaning of archiving. */
  archive(ids: string[]): Promise<void>;
  trash(ids: string[]): Promise<void>;
  /** Present everywhere; a provider without thread flags fails with "is not implemented". */
  setThreadFlag(threadId: string, flag: ThreadFlag, value: boolean): Promise<void>;
  /** Consult `providerCanPurge` first. */
  permanentlyDelete(ids: string[]): Promise<void>;

  /** Returns the new mailbox's id. */
  createMailbox?(name: string, parentId: string | null): Promise<string>;
  renameMailbox?(mailboxId: string, name: string): Promise<void>;
  moveMailbox?(mailboxId: string, parentId: string | null): Promise<void>;
  /** Deletes the messages it holds too. */
  deleteMailbox?(mailboxId: string): Promise<void>;

  /** Replaces the remembered identities after the user changes the default sender. */
  setIdentities?(identities: Identity[]): void;
  /** Exactly one is primary. */
  getIdentities(): Promise<Identity[]>;
  /** Sends `draft.messageId` as the Message-ID where the provider lets the client choose. */
  sendEmail(draft: DraftEmail): Promise<SentEmail>;
  sendEmailReturningIds?(draft: DraftEmail): Promise<SentIds>;
  /** True only for a submitted message; brackets and spaces are ignored, an empty id is false. */
  findSentByMessageId?(messageId: string): Promise<boolean>;
  /** Returns the draft with `providerDraftId` set when the provider reports one. */
  saveDraft(draft: DraftEmail): Promise<DraftEmail>;

  /**
   * Every change since the cursor. A null cursor seeds a fresh one with an
   * empty delta (or fails with "not implemented"); a cursor too old to use
   * seeds a fresh one with `requiresResync`.
   */
  getChanges(state: SyncState, options?: GetChangesOptions): Promise<Changes>;
}

type OperationsOf<T> = {
  [K in keyof T]-?: NonNullable<T[K]> extends (...args: never[]) => unknown ? K : never;
}[keyof T];
type OptionalKeys<T> = { [K in keyof T]-?: undefined extends T[K] ? K : never }[keyof T];

export type AdapterOperation = OperationsOf<EmailAdapter>;
export type OptionalAdapterOperation = OptionalKeys<EmailAdapter>;
export type RequiredAdapterOperation = Exclude<AdapterOperation, OptionalAdapterOperation>;

// Kept as records so the compiler checks that each list names every operation of its kind.
const REQUIRED: Record<RequiredAdapterOperation, true> = {
  connect: true,
  disconnect: true,
  isConnected: true,
  getMailboxes: true,
  getEmails: true,
  listMessages: true,
  getEmail: true,
  downloadBlob: true,
  markAsRead: true,
  markAsUnread: true,
  setStarred: true,
  moveToMailbox: true,
  archive: true,
  trash: true,
  setThreadFlag: true,
  permanentlyDelete: true,
  getIdentities: true,
  sendEmail: true,
  saveDraft: true,
  getChanges: true,
};
const OPTIONAL: Record<OptionalAdapterOperation, true> = {
  onSuspend: true,
  onResume: true,
  listMessagesPage: true,
  listFolderIdsPage: true,
  getFolderIdChanges: true,
  getEnvelopesByIds: true,
  getEmailBody: true,
  getRawSource: true,
  findStarred: true,
  modifyMailboxMemberships: true,
  createMailbox: true,
  renameMailbox: true,
  moveMailbox: true,
  deleteMailbox: true,
  setIdentities: true,
  sendEmailReturningIds: true,
  findSentByMessageId: true,
};

export const REQUIRED_ADAPTER_OPERATIONS = Object.keys(REQUIRED) as RequiredAdapterOperation[];
export const OPTIONAL_ADAPTER_OPERATIONS = Object.keys(OPTIONAL) as OptionalAdapterOperation[];

/** Does the adapter offer an optional operation; narrows it to present when it does. */
export function supports<K extends OptionalAdapterOperation>(
  adapter: EmailAdapter,
  operation: K,
): adapter is EmailAdapter & Required<Pick<EmailAdapter, K>> {
  return typeof adapter[operation] === "function";
}
