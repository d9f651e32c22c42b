import type { Logger } from "../../../observability/logger";
import type { ImapSession } from "../session";
import { missingLocalUids } from "./deletionDetector";
import type { LocalInbox } from "./localInbox";

/** Stored UIDs the server no longer lists at all (duplicates an earlier renumbering left). */
export async function sweepStaleUids(
  session: ImapSession,
  mailbox: string,
  local: LocalInbox,
  log: Logger,
): Promise<number[]> {
  await session.ensureSelected(mailbox);
  const stale = missingLocalUids(local, await session.uidSearchAll());
  if (stale.length > 0)
    log.warn(`[stale-uid-sweep] ${mailbox}: purging ${stale.length} rows the server no longer lists`);
  return stale;
}
