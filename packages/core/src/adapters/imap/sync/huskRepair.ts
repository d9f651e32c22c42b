import type { Email } from "../../../models/email";
import type { Logger } from "../../../observability/logger";
import type { PathContext } from "./changeSet";

/** Husks whose headers are fetched again per session, at most. */
export const HUSK_REPAIR_LIMIT = 500;

export interface HuskRepair {
  added: Email[];
  removedUids: number[];
}

/** Fetches the headers of rows a failed parse left empty: gone ones are removed, readable ones re-added. */
export async function repairHusks(context: PathContext, accountId: string, log: Logger): Promise<HuskRepair> {
  const husks = [...(await context.local.all()).keys].filter(([, key]) => key.headerless).map(([uid]) => uid);
  const candidates = husks.slice(0, HUSK_REPAIR_LIMIT);
  if (candidates.length === 0) return { added: [], removedUids: [] };
  await context.session.ensureSelected(context.mailbox);
  const rows = await context.session.fetchHeaders(candidates);
  const byUid = new Map(rows.map((row) => [row.uid, row]));
  const removedUids = candidates.filter((uid) => !byUid.has(uid));
  const readable = rows.filter((row) => Object.keys(row.headers).length > 0);
  const stillUnparseable = rows.length - readable.length;
  log.warn(
    `[husk-repair] account=${accountId} mailbox=${context.mailbox} found=${husks.length} ` +
      `repaired=${readable.length} deleted=${removedUids.length} stillUnparseable=${stillUnparseable}`,
  );
  return { added: context.toEmails(readable), removedUids };
}
