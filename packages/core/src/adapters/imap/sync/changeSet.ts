import type { Email } from "../../../models/email";
import type { ImapHeaderRow, ImapSession } from "../session";
import type { LocalMailbox } from "./localInbox";

export interface FlagChange {
  uid: number;
  flags: string[];
}

export interface PathState {
  uidValidity: number;
  highestModSeq: bigint;
  lastHighestUid: number;
}

/** What one path learned of the mailbox. */
export interface ChangeSet {
  added: Email[];
  flagChanges: FlagChange[];
  removedUids: number[];
  newState: PathState;
}

/** What a path works with: the session it owns for the run, and the local view. */
export interface PathContext {
  session: ImapSession;
  mailbox: string;
  local: LocalMailbox;
  /** Headers of these UIDs as messages of the mailbox. */
  toEmails(rows: readonly ImapHeaderRow[]): Email[];
  /** Stores new messages ahead of the rest of the run, where the caller can. */
  storeAdded?(part: Email[]): Promise<void>;
}

/** The stored cursor a path starts from; no high-water mark counts as 0. */
export interface PathCursor {
  uidValidity: number;
  highestModSeq: bigint;
  lastHighestUid: number;
}

export function maxUid(uids: Iterable<number>, floor = 0): number {
  let max = floor;
  for (const uid of uids) if (uid > max) max = uid;
  return max;
}
