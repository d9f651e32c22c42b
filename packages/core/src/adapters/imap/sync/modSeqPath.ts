import { type ChangeSet, maxUid, type PathContext, type PathCursor } from "./changeSet";
import { missingLocalUids } from "./deletionDetector";
import { detectFlagChanges } from "./flagChangeDetector";
import { fullScan } from "./fullScan";
import { slowPath } from "./slowPath";

export type ModSeqMode = "qresync" | "condstore";

/**
 * The changes since the stored mod-sequence in one FETCH: QRESYNC also names
 * the expunged UIDs; plain CONDSTORE compares the UID list for them.
 */
export async function modSeqPath(
  context: PathContext,
  cursor: PathCursor,
  mode: ModSeqMode,
): Promise<ChangeSet> {
  const { session, mailbox, local } = context;
  const selected = await session.selectMailbox(
    mailbox,
    mode === "qresync"
      ? { qresync: { uidValidity: cursor.uidValidity, modSeq: cursor.highestModSeq } }
      : { condstore: true },
  );
  if (selected.uidValidity !== cursor.uidValidity) return fullScan(context);
  if (selected.highestModSeq === null) return slowPath(context, cursor);
  const { changed, vanished } = await session.fetchChangedSince(cursor.highestModSeq);
  const last = cursor.lastHighestUid;
  const fresh = changed.filter((row) => row.uid > last).map((row) => row.uid);
  const added = context.toEmails(await session.fetchHeaders(fresh));
  let removedUids: number[];
  if (mode === "qresync") {
    removedUids = [...selected.vanished, ...vanished];
  } else if (vanished.length > 0) {
    removedUids = vanished;
  } else {
    // Without QRESYNC enabled on this connection no VANISHED can come, even
    // from a server that advertises it (a quirk may keep it off): compare.
    removedUids = missingLocalUids(await local.all(), await session.uidSearchAll(), last);
  }
  // Only the stored keys of the messages the server names: a quiet delta reads none.
  const known = await local.of(changed.filter((row) => row.uid <= last).map((row) => row.uid));
  return {
    added,
    flagChanges: detectFlagChanges(changed, known, last),
    removedUids,
    newState: {
      uidValidity: selected.uidValidity,
      highestModSeq: selected.highestModSeq,
      lastHighestUid: maxUid(
        changed.map((row) => row.uid),
        last,
      ),
    },
  };
}
