import type { LocalEmailKey } from "../localEmails";
import type { FlagChange } from "./changeSet";
import type { LocalInbox } from "./localInbox";

/** The flags the store keeps; others ("\Answered", "\Recent", keywords) never make a message changed. */
const TRACKED = ["\\seen", "\\flagged", "\\draft", "$replylater", "$pinned"] as const;

/** The tracked flags among `flags`, lower-cased. */
export function trackedFlags(flags: Iterable<string>): Set<string> {
  const kept = new Set<string>();
  for (const flag of flags) {
    const lower = flag.toLowerCase();
    if ((TRACKED as readonly string[]).includes(lower)) kept.add(lower);
  }
  return kept;
}

export function localFlagsOf(
  row: Pick<LocalEmailKey, "isRead" | "isStarred" | "isDraft" | "replyLater" | "pinned">,
): Set<string> {
  const flags = new Set<string>();
  if (row.isRead) flags.add("\\seen");
  if (row.isStarred) flags.add("\\flagged");
  if (row.isDraft) flags.add("\\draft");
  if (row.replyLater) flags.add("$replylater");
  if (row.pinned) flags.add("$pinned");
  return flags;
}

function sameFlags(a: ReadonlySet<string>, b: ReadonlySet<string>): boolean {
  if (a.size !== b.size) return false;
  for (const flag of a) if (!b.has(flag)) return false;
  return true;
}

/** Server rows of stored messages up to `upTo` whose tracked flags differ from the stored ones. */
export function detectFlagChanges(
  rows: ReadonlyArray<{ uid: number; flags: string[] }>,
  local: LocalInbox,
  upTo: number,
): FlagChange[] {
  const changes: FlagChange[] = [];
  for (const row of rows) {
    const stored = local.keys.get(row.uid);
    if (row.uid > upTo || stored === undefined) continue;
    if (!sameFlags(localFlagsOf(stored), trackedFlags(row.flags)))
      changes.push({ uid: row.uid, flags: row.flags });
  }
  return changes;
}
