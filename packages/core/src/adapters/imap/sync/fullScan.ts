import { type ChangeSet, maxUid, type PathContext } from "./changeSet";
import { missingLocalUids } from "./deletionDetector";

/**
 * Every UID's headers, and every stored UID the server does not list removed:
 * after a renumbering that is what keeps the old rows from staying beside
 * the new ones.
 */
export async function fullScan(context: PathContext): Promise<ChangeSet> {
  const { session, mailbox, local } = context;
  // CONDSTORE where offered, or a plain SELECT reports no mod-sequence to start the next run from.
  const selected = await session.selectMailbox(mailbox, { condstore: true });
  const uids = await session.uidSearchAll();
  const newState = {
    uidValidity: selected.uidValidity,
    highestModSeq: selected.highestModSeq ?? 0n,
    lastHighestUid: maxUid(uids),
  };
  const added = uids.length === 0 ? [] : context.toEmails(await session.fetchHeaders(uids));
  return { added, flagChanges: [], removedUids: missingLocalUids(local, uids), newState };
}
