/** Consecutive slices of at most `size` items: id lists stay under SQLite's bound-parameter limit. */
export function chunked<T>(items: readonly T[], size: number): T[][] {
  const slices: T[][] = [];
  for (let at = 0; at < items.length; at += size) slices.push(items.slice(at, at + size));
  return slices;
}

/** `text` written `count` times, separated by commas. */
export function repeated(text: string, count: number): string {
  return Array.from({ length: count }, () => text).join(", ");
}

/** "?, ?, ?" for `count` parameters. */
export function placeholders(count: number): string {
  return repeated("?", count);
}

/** "(?, ?), (?, ?)" for `rows` rows of `width` parameters. */
export function rowPlaceholders(rows: number, width: number): string {
  return repeated(`(${placeholders(width)})`, rows);
}

/** The first occurrence of each item, in order. */
export function distinct<T>(items: Iterable<T>): T[] {
  return [...new Set(items)];
}
