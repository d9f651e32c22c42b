/** The document of one thread in the mail store's thread index. */
export interface ThreadSearchRow {
  accountId: string;
  threadId: string;
  subject: string;
  fromAddrs: string;
  toAddrs: string;
  snippet: string;
  body: string;
}

export interface ThreadSearchHit {
  accountId: string;
  threadId: string;
  /** The FTS5 rank: lower is better. */
  rank: number;
}

export interface ThreadSearchOptions {
  /** 500 unless given. */
  limit?: number;
  /** Only these accounts; an empty list selects nothing. */
  accountIds?: readonly string[];
}
