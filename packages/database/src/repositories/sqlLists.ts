/** Consecutive slices of at most `size` items: id lists stay under SQLite's bound-parameter limit. */
export function chunked<T>(items: readonly T[], size: number): T[][] {
  const slices: T[][] = [];
  for (let at = 0; at < items.length; at += size) slices.push(items.slice(at, at + size));
  return slices;
}

/** "?, ?, ?" for `count` parameters. */
export function placeholders(count: number): string {
  return Array.from({ length: count }, () => "?").join(", ");
}

/** "(?, ?), (?, ?)" for `rows` rows of `width` parameters. */
export function rowPlaceholders(rows: number, width: number): string {
  const row = `(${placeholders(width)})`;
  return Array.from({ length: rows }, () => row).join(", ");
}

/** The first occurrence of each item, in order. */
export function distinct<T>(items: Iterable<T>): T[] {
  return [...new Set(items)];
}
