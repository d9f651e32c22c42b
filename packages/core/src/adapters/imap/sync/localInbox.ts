import type { ImapLocalEmails, LocalEmailRow } from "../localEmails";
import { parseEmailId } from "../messageIds";
import { localFlagsOf } from "./flagChangeDetector";

/** Local messages loaded per run, at most. */
export const LOCAL_ROW_LIMIT = 100_000;

/** The stored messages of one mailbox, by UID. */
export interface LocalInbox {
  rows: Map<number, LocalEmailRow>;
  /** Tracked flags, lower-cased. */
  flags: Map<number, Set<string>>;
}

export async function loadLocalMailbox(
  emails: ImapLocalEmails,
  accountId: string,
  mailbox: string,
): Promise<LocalInbox> {
  const local: LocalInbox = { rows: new Map(), flags: new Map() };
  for (const row of await emails.listByMailbox(accountId, mailbox, { limit: LOCAL_ROW_LIMIT })) {
    const ref = parseEmailId(row.id);
    if (!ref || ref.mailbox !== mailbox) continue;
    local.rows.set(ref.uid, row);
    local.flags.set(ref.uid, localFlagsOf(row));
  }
  return local;
}
