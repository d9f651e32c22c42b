import type { Email } from "../../../models/email";
import { mapInTurns } from "../../../utils/taskBudget";
import { settleLater } from "../../../utils/settleLater";
import { type ChangeSet, maxUid, type PathContext } from "./changeSet";
import { missingLocalUids } from "./deletionDetector";

/** The first batch is small so the newest mail shows at once; later ones grow to this. */
export const FIRST_SCAN_BATCH = 250;
export const MAX_SCAN_BATCH = 2_000;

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
  const added = await fetchNewestFirst(context, uids);
  return { added, flagChanges: [], removedUids: missingLocalUids(await local.all(), uids), newState };
}

/**
 * Headers in batches, newest first. Where the caller stores parts early,
 * each batch is stored while the next one is fetched, and only what was not
 * handed over is returned. A fetched batch is handed over at once, so the
 * caller prepares it while the one before is stored; the next fetch waits
 * for that one.
 */
async function fetchNewestFirst(context: PathContext, ascending: readonly number[]): Promise<Email[]> {
  const kept: Email[] = [];
  let storing: Promise<void> = Promise.resolve();
  let size = FIRST_SCAN_BATCH;
  for (let end = ascending.length; end > 0; end -= size, size = Math.min(size * 2, MAX_SCAN_BATCH)) {
    const batch = ascending.slice(Math.max(0, end - size), end);
    const rows = await context.session.fetchHeaders(batch);
    // Converted a row at a time, so a batch of thousands never holds a frame.
    const emails = (await mapInTurns(rows, (row) => context.toEmails([row]))).flat();
    if (context.storeAdded) {
      const stored = settleLater(context.storeAdded(emails));
      await storing;
      storing = stored;
    } else {
      kept.push(...emails);
    }
  }
  await storing;
  return kept;
}
