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

// A batch asks for the same few shapes again and again (a 50-row insert is
// built a few hundred times for 10,000 envelopes); the text is kept, within a
// bound, instead of joined anew each time.
const SHAPES_KEPT = 512;
const shapes = new Map<string, string>();

function shaped(key: string, build: () => string): string {
  let text = shapes.get(key);
  if (text === undefined) {
    if (shapes.size >= SHAPES_KEPT) shapes.clear();
    text = build();
    shapes.set(key, text);
  }
  return text;
}

/** "?, ?, ?" for `count` parameters. */
export function placeholders(count: number): string {
  return shaped(`${count}`, () => repeated("?", count));
}

/** "(?, ?), (?, ?)" for `rows` rows of `width` parameters. */
export function rowPlaceholders(rows: number, width: number): string {
  return shaped(`${rows}x${width}`, () => repeated(`(${placeholders(width)})`, rows));
}

/** The first occurrence of each item, in order. */
export function distinct<T>(items: Iterable<T>): T[] {
  return [...new Set(items)];
}
