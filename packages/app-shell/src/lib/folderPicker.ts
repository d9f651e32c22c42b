/** What the pickers read of a mailbox. */
export interface PickerFolder {
  id: string;
  name: string;
  role: string | null;
  parentId: string | null;
}

export interface PickerRow<T extends PickerFolder = PickerFolder> {
  mailbox: T;
  depth: number;
  selectable: boolean;
}

const byName = (a: PickerFolder, b: PickerFolder): number => a.name.localeCompare(b.name);

/** Folders a message can move to: no role or the inbox, not already holding it, by name. */
export function moveTargetCandidates<T extends PickerFolder>(
  rows: readonly T[],
  messageMailboxIds: readonly string[],
): T[] {
  const holding = new Set(messageMailboxIds);
  return rows
    .filter((row) => (row.role === null || row.role === "inbox") && !holding.has(row.id))
    .sort(byName);
}

/** Labels a message can carry: folders without a role, never the starred pseudo-folder, by name. */
export function assignableLabels<T extends PickerFolder>(rows: readonly T[]): T[] {
  return rows.filter((row) => row.role === null && row.id !== "STARRED").sort(byName);
}

/** The folder tree, each folder before its children, siblings by name, with depth. */
export function flattenFolderTree<T extends PickerFolder>(
  folders: readonly T[],
): { mailbox: T; depth: number }[] {
  const ids = new Set(folders.map((folder) => folder.id));
  const children = new Map<string | null, T[]>();
  for (const folder of folders) {
    // A parent missing from the list makes its child a root rather than dropping it.
    const parent = folder.parentId !== null && ids.has(folder.parentId) ? folder.parentId : null;
    children.set(parent, [...(children.get(parent) ?? []), folder]);
  }
  const out: { mailbox: T; depth: number }[] = [];
  const seen = new Set<string>();
  const visit = (parent: string | null, depth: number) => {
    for (const folder of [...(children.get(parent) ?? [])].sort(byName)) {
      if (seen.has(folder.id)) continue;
      seen.add(folder.id);
      out.push({ mailbox: folder, depth });
      visit(folder.id, depth + 1);
    }
  };
  visit(null, 0);
  return out;
}

/**
 * The picker's rows: the chosen folders (those matching the trimmed, lower-cased
 * query, when there is one) and their ancestors, in tree order; ancestors that
 * are not chosen are shown but cannot be picked.
 */
export function pickerTreeRows<T extends PickerFolder>(
  allFolders: readonly T[],
  candidates: readonly PickerFolder[],
  query: string,
): PickerRow<T>[] {
  const needle = query.trim().toLowerCase();
  const chosen = new Set(
    candidates
      .filter((folder) => !needle || folder.name.toLowerCase().includes(needle))
      .map((folder) => folder.id),
  );
  const byId = new Map(allFolders.map((folder) => [folder.id, folder]));
  const shown = new Set<string>();
  for (const id of chosen) {
    const seen = new Set<string>();
    for (
      let at = byId.get(id);
      at && !seen.has(at.id);
      at = at.parentId ? byId.get(at.parentId) : undefined
    ) {
      seen.add(at.id);
      shown.add(at.id);
    }
  }
  return flattenFolderTree(allFolders)
    .filter((row) => shown.has(row.mailbox.id))
    .map((row) => ({ ...row, selectable: chosen.has(row.mailbox.id) }));
}

export const moveToTreeRows = pickerTreeRows;
