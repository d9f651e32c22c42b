export interface PaletteEntry {
  key: string;
  label: string;
  hint?: string;
  keystroke?: string;
  category: string;
  invoke: () => void;
}

export const PALETTE_MAX_ROWS = 50;

const isSubsequence = (query: string, text: string): boolean => {
  let at = 0;
  for (const char of text) {
    if (char === query[at]) at++;
    if (at === query.length) return true;
  }
  return query.length === 0;
};

/** 100 for a label prefix, 60 for a word prefix, 30 for a label subsequence, 10 for a hint subsequence. */
export function paletteScore(query: string, entry: Pick<PaletteEntry, "label" | "hint">): number {
  const label = entry.label.toLowerCase();
  const hint = (entry.hint ?? "").toLowerCase();
  if (label.startsWith(query)) return 100;
  if (label.split(/[\s\-/]+/).some((word) => word.startsWith(query))) return 60;
  if (isSubsequence(query, label)) return 30;
  if (isSubsequence(query, hint)) return 10;
  return 0;
}

/** The rows shown for a query: best score first, build order among equals, at most 50. */
export function filterPaletteEntries<E extends PaletteEntry>(entries: readonly E[], rawQuery: string): E[] {
  const query = rawQuery.trim().toLowerCase();
  if (!query) return entries.slice(0, PALETTE_MAX_ROWS);
  return entries
    .map((entry, index) => ({ entry, index, score: paletteScore(query, entry) }))
    .filter((scored) => scored.score > 0)
    .sort((a, b) => b.score - a.score || a.index - b.index)
    .slice(0, PALETTE_MAX_ROWS)
    .map((scored) => scored.entry);
}

/** The highlight after an arrow key, wrapping at both ends. */
export function wrapHighlight(current: number, length: number, direction: 1 | -1): number {
  if (length === 0) return current;
  return (current + direction + length) % length;
}
