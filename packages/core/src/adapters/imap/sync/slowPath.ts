import { type ChangeSet, maxUid, type PathContext, type PathCursor } from "./changeSet";
import { missingLocalUids } from "./deletionDetector";
import { detectFlagChanges } from "./flagChangeDetector";
import { fullScan } from "./fullScan";

/** A server without mod-sequences: the UID list and every stored UID's flags compared. */
export async function slowPath(context: PathContext, cursor: PathCursor): Promise<ChangeSet> {
  const { session, mailbox } = context;
  const selected = await session.selectMailbox(mailbox);
  if (selected.uidValidity !== cursor.uidValidity) return fullScan(context);
  const uids = await session.uidSearchAll();
  const last = cursor.lastHighestUid;
  const fresh = uids.filter((uid) => uid > last);
  const added = context.toEmails(await session.fetchHeaders(fresh));
  const local = await context.local.all();
  const listed = new Set(uids);
  const stillListed = [...local.keys.keys()].filter((uid) => listed.has(uid));
  const flagRows = await session.fetchFlags(stillListed);
  return {
    added,
    flagChanges: detectFlagChanges(flagRows, local, last),
    removedUids: missingLocalUids(local, uids, last),
    newState: {
      uidValidity: selected.uidValidity,
      highestModSeq: selected.highestModSeq ?? 0n,
      lastHighestUid: maxUid(uids, last),
    },
  };
}
