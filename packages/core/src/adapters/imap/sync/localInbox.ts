import type { ImapLocalEmails, LocalEmailKey } from "../localEmails";
import { parseEmailId } from "../messageIds";
import { localFlagsOf } from "./flagChangeDetector";

/** Local messages loaded per run, at most. */
export const LOCAL_ROW_LIMIT = 100_000;

/** The stored messages of one mailbox, by UID. */
export interface LocalInbox {
  keys: Map<number, LocalEmailKey>;
  /** Tracked flags, lower-cased. */
  flags: Map<number, Set<string>>;
}

/** Ids and flags only: full rows are read later for the few messages a delta changes. */
export async function loadLocalMailbox(
  emails: ImapLocalEmails,
  accountId: string,
  mailbox: string,
): Promise<LocalInbox> {
  const local: LocalInbox = { keys: new Map(), flags: new Map() };
  for (const key of await emails.listSyncKeysByMailbox(accountId, mailbox, { limit: LOCAL_ROW_LIMIT })) {
    const ref = parseEmailId(key.id);
    if (!ref || ref.mailbox !== mailbox) continue;
    local.keys.set(ref.uid, key);
    local.flags.set(ref.uid, localFlagsOf(key));
  }
  return local;
}
