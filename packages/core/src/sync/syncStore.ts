import type { MailboxRole } from "../models/mailbox";
import type { EmailRow } from "../models/emailRow";

/** The mailbox id under which the account-wide delta cursor is kept. */
export const ACCOUNT_WIDE = "__account__";

export interface SyncMailboxRow {
  accountId: string;
  id: string;
  name: string;
  role: MailboxRole | null;
  parentId: string | null;
  unreadCount: number;
  totalCount: number;
  sortOrder: number | null;
  providerData: Record<string, unknown> | null;
}

export interface SyncCursorRow {
  cursor: string | null;
  lastSyncedAt: number | null;
}

/** A delta cursor that moves in the same transaction as the envelopes of its delta. */
export interface SyncCursorWrite {
  mailboxId: string;
  cursor: string | null;
  lastSyncedAt: number | null;
}

/**
 * Rows a commit builds only once its first reads are on their way, so their
 * conversion runs while the store answers: `ids` name the rows `build`
 * returns, in that order.
 */
export interface PendingRows {
  readonly ids: readonly string[];
  build(): readonly EmailRow[];
}

export type EnvelopeRows = readonly EmailRow[] | PendingRows;

const isPending = (rows: EnvelopeRows): rows is PendingRows => !Array.isArray(rows);

export const idsOfRows = (rows: EnvelopeRows): readonly string[] =>
  isPending(rows) ? rows.ids : rows.map((row) => row.id);

/** The rows themselves: a pending set is built here, and must name the rows it promised. */
export function builtRows(rows: EnvelopeRows): readonly EmailRow[] {
  if (!isPending(rows)) return rows;
  const built = rows.build();
  if (built.length !== rows.ids.length || built.some((row, at) => row.id !== rows.ids[at])) {
    throw new Error(
      `pending rows built ${built.length} rows for ${rows.ids.length} ids, or in another order`,
    );
  }
  return built;
}

/**
 * The same rows, each passed through `change`, which keeps its id (when they
 * are built, for a pending set; the commit checks what the set builds).
 */
export function mapRows(rows: EnvelopeRows, change: (row: EmailRow) => EmailRow): EnvelopeRows {
  if (!isPending(rows)) return rows.map(change);
  return { ids: rows.ids, build: () => rows.build().map(change) };
}

export interface CommitEnvelopesOptions {
  /** Written only if the envelopes are. */
  cursor?: SyncCursorWrite;
}

export interface UnhydratedEnvelope {
  accountId: string;
  id: string;
  receivedAt: number;
  size: number;
}

export interface FolderQueryState {
  /** The adapter's list cursor; null before the first complete walk. */
  queryState: string | null;
  total: number | null;
}

export interface IndexedFolderId {
  emailId: string;
  sortReceivedAt: number;
}

/** The server's member list of each folder, mirrored by the folder-id walk. */
export interface FolderIdIndexStore {
  upsertPage(
    accountId: string,
    mailboxId: string,
    rows: readonly IndexedFolderId[],
    observedAt: number,
  ): Promise<void>;
  applyDelta(
    accountId: string,
    mailboxId: string,
    added: readonly IndexedFolderId[],
    removedIds: readonly string[],
    observedAt: number,
  ): Promise<void>;
  clearForMailbox(accountId: string, mailboxId: string): Promise<void>;
  countForMailbox(accountId: string, mailboxId: string): Promise<number>;
  /** Of these ids, those without a stored envelope. */
  listMissingEnvelopesForIds(accountId: string, ids: readonly string[]): Promise<string[]>;
  listMembershipIdsNotInIndex(accountId: string, mailboxId: string): Promise<string[]>;
  /** Skips latched messages; answers the number of memberships removed. */
  pruneMembershipForRemovedIds(
    accountId: string,
    mailboxId: string,
    removedIds: readonly string[],
    isLatched: (emailId: string) => boolean | Promise<boolean>,
  ): Promise<number>;
  reconcileMembershipForMailbox(accountId: string, mailboxId: string): Promise<number>;
  reconcileMembershipForIds(accountId: string, ids: readonly string[]): Promise<number>;
}

/**
 * What the engine needs of the mail store. The database layer's `Database`
 * satisfies it as it is; every read answers with a promise.
 */
export interface SyncStore {
  commitEnvelopes(
    accountId: string,
    defaultMailboxId: string | null,
    rows: EnvelopeRows,
    rowMailboxIds: readonly (readonly string[])[],
    options?: CommitEnvelopesOptions,
  ): Promise<{ orphanedIds: string[] }>;
  readonly emails: {
    get(accountId: string, id: string): Promise<EmailRow | null>;
    listExistingIds(accountId: string, ids: readonly string[]): Promise<Set<string>>;
    listByMailbox(accountId: string, mailboxId: string, opts: { limit: number }): Promise<EmailRow[]>;
    listMembershipless(accountId: string, limit: number): Promise<string[]>;
    countForAccount(accountId: string): Promise<number>;
    listUnhydratedSince(
      minReceivedAt: number,
      limit: number,
      cursor?: { receivedAt: number; id: string },
    ): Promise<UnhydratedEnvelope[]>;
    updateFlags(
      accountId: string,
      emailId: string,
      flags: { isRead: boolean; isStarred: boolean },
    ): Promise<void>;
    deleteMany(accountId: string, ids: readonly string[]): Promise<void>;
    removeDeleteTombstones(accountId: string, ids: readonly string[]): Promise<void>;
  };
  readonly mailboxes: {
    findByRole(accountId: string, role: MailboxRole): Promise<SyncMailboxRow | null>;
    listForAccount(accountId: string): Promise<{ id: string; role: MailboxRole | null }[]>;
    /** Everything received at or after it is stored; null before any window fill. */
    getBackfilledThroughAt(accountId: string, mailboxId: string): Promise<number | null>;
    /** Lowers the mark only. */
    setBackfilledThroughAt(accountId: string, mailboxId: string, throughAt: number): Promise<void>;
    getFolderQueryState(accountId: string, mailboxId: string): Promise<FolderQueryState>;
    setFolderQueryState(
      accountId: string,
      mailboxId: string,
      queryState: string | null,
      total: number | null,
    ): Promise<void>;
    clearFolderQueryState(accountId: string, mailboxId: string): Promise<void>;
    /** Upserts the list and deletes the account's other folders, in one transaction. */
    replaceForAccount(accountId: string, rows: readonly SyncMailboxRow[]): Promise<void>;
  };
  readonly syncState: {
    get(accountId: string, mailboxId: string): Promise<SyncCursorRow | null>;
    upsert(
      accountId: string,
      mailboxId: string,
      cursor: string | null,
      lastSyncedAt: number | null,
    ): Promise<void>;
  };
  readonly folderIdIndex: FolderIdIndexStore;
  /** The user moved the message moments ago: a server view may predate the move. */
  isRecentMembershipMove(accountId: string, emailId: string): boolean;
  readonly accounts: {
    get(id: string): Promise<{ email: string; settings: { windowSize?: number } } | null>;
  };
}
