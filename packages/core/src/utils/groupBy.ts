/**
 * The items' values grouped by key, keys in order of first appearance; items
 * whose key is undefined are left out. Each group grows in place, so grouping
 * a thousand selected messages stays linear.
 */
export function groupBy<T, K, V>(
  items: Iterable<T>,
  keyOf: (item: T) => K | undefined,
  valueOf: (item: T) => V,
): Map<K, V[]> {
  const groups = new Map<K, V[]>();
  for (const item of items) {
    const key = keyOf(item);
    if (key === undefined) continue;
    const group = groups.get(key);
    if (group) group.push(valueOf(item));
    else groups.set(key, [valueOf(item)]);
  }
  return groups;
}
