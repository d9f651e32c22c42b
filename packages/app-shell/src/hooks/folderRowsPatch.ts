import { sortRunsTogether } from "@corvanta/core/utils/sortedMerge";

import { compareFolderRows, type FolderRow } from "./folderRows";

/**
 * The loaded rows with the changed messages' rows taken afresh. The loaded
 * rows cover every row of the folder down to their last one (all of them
 * when exhausted); `fresh` holds the folder's current rows of the changed ids.
 * The answer covers the same stretch: a changed row beyond the last loaded
 * one stays unread until paging reaches it. Unchanged rows keep their objects.
 */
export function patchFolderRows(
  loaded: readonly FolderRow[],
  exhausted: boolean,
  changedIds: ReadonlySet<string>,
  fresh: readonly FolderRow[],
): readonly FolderRow[] {
  const tail = loaded.at(-1);
  const covered = (row: FolderRow) => exhausted || tail === undefined || compareFolderRows(row, tail) <= 0;
  const kept = loaded.filter((row) => !changedIds.has(row.emailId));
  const added = fresh.filter(covered);
  if (added.length === 0) return kept.length === loaded.length ? loaded : kept;
  return sortRunsTogether(kept, added, compareFolderRows);
}
