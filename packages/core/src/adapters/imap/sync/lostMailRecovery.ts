import type { Email } from "../../../models/email";
import type { PathContext } from "./changeSet";

/**
 * Headers of UIDs above the highest one the store holds, up to the stored
 * high-water mark: a delta reported but never stored (aborted, failed
 * commit) comes back on the next run.
 */
export async function recoverUnstoredMail(context: PathContext, storedHighestUid: number): Promise<Email[]> {
  const from = (await context.local.highestUidAgainst(storedHighestUid)) + 1;
  if (from > storedHighestUid) return [];
  const range: number[] = [];
  for (let uid = from; uid <= storedHighestUid; uid++) range.push(uid);
  await context.session.ensureSelected(context.mailbox);
  return context.toEmails(await context.session.fetchHeaders(range));
}
