import type { EmailStub } from "./email";

/** Listing options; every field is optional. */
export interface FetchOptions {
  limit?: number;
  /** Only messages received on or after this date. */
  sinceDate?: Date;
  /** The continuation token of the previous page. */
  pageToken?: string;
  /** Epoch ms: only messages received at or after it. */
  receivedAfter?: number;
  /** Epoch ms: only messages received before it (a resume hint for window fills). */
  receivedBefore?: number;
  signal?: AbortSignal;
}

/** The account-wide delta cursor; opaque to everyone but its adapter. */
export interface SyncState {
  cursor: string | null;
  lastSyncedAt: Date | null;
}

export interface Changes {
  /** A provider may deliver full messages here. */
  added: EmailStub[];
  updated: EmailStub[];
  removedIds: string[];
  newState: SyncState;
  /** The cursor was too old: the delta is empty and the window must be fetched again. */
  requiresResync?: boolean;
}
