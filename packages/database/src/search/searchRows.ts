/** What the indexer writes for a message's envelope; `mailboxRoles` is the padded role text. */
export interface EnvelopeInsertRow {
  accountId: string;
  emailId: string;
  threadId: string;
  receivedAt: number;
  isUnread: boolean;
  isStarred: boolean;
  hasAttachment: boolean;
  mailboxRoles: string;
  subject: string;
  fromName: string;
  fromEmail: string;
  toAddresses: string;
  attachmentNames: string;
  notability?: number | null;
}

/** An envelope with, when the body is already stored, its indexed text. */
export interface IndexedMessageRow extends EnvelopeInsertRow {
  bodyText?: string;
}

export interface BodyPatchRow {
  accountId: string;
  emailId: string;
  bodyText: string;
}

export interface MetadataPatchRow {
  accountId: string;
  emailId: string;
  isUnread?: boolean;
  isStarred?: boolean;
  mailboxRoles?: string;
}

/** The backfill's progress for one account. */
export interface SearchIndexState {
  accountId: string;
  lastIndexedReceivedAt: number;
  lastIndexedEmailId: string | null;
  envelopesPassComplete: boolean;
  bodiesPassComplete: boolean;
  updatedAt: number;
}

export type SearchScope = "all" | { accountId: string };

export interface SearchHit {
  accountId: string;
  emailId: string;
  threadId: string;
  receivedAt: number;
  isUnread: boolean;
  isStarred: boolean;
  /** The raw bm25 value: negative, more negative is better; 0 on the filter-only path. */
  score: number;
}

/** A run of snippet text, highlighted where it matched; shown as text, never as markup. */
export interface SnippetSegment {
  text: string;
  highlighted: boolean;
}

export interface EmailSnippet {
  emailId: string;
  subject: SnippetSegment[] | null;
  body: SnippetSegment[] | null;
}
