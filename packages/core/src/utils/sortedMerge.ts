/** Whether `items` is in `compare`'s order already. */
export function isSortedBy<T>(items: readonly T[], compare: (a: T, b: T) => number): boolean {
  for (let i = 1; i < items.length; i++) if (compare(items[i - 1] as T, items[i] as T) > 0) return false;
  return true;
}

/**
 * Two runs, each in `compare`'s order, as one; on ties the first run's item
 * goes first, so the result equals a stable sort of the runs end to end.
 */
export function mergeSortedRuns<T>(
  first: readonly T[],
  second: readonly T[],
  compare: (a: T, b: T) => number,
): T[] {
  const head = second[0];
  const tail = first.at(-1);
  if (head === undefined || tail === undefined || compare(tail, head) <= 0) return [...first, ...second];
  const merged: T[] = [];
  let i = 0;
  let j = 0;
  while (i < first.length && j < second.length) {
    const a = first[i] as T;
    const b = second[j] as T;
    if (compare(a, b) <= 0) {
      merged.push(a);
      i++;
    } else {
      merged.push(b);
      j++;
    }
  }
  for (; i < first.length; i++) merged.push(first[i] as T);
  for (; j < second.length; j++) merged.push(second[j] as T);
  return merged;
}

/** A stable sort of the runs end to end, merged without sorting where both are in order already. */
export function sortRunsTogether<T>(
  first: readonly T[],
  second: readonly T[],
  compare: (a: T, b: T) => number,
): T[] {
  if (isSortedBy(first, compare) && isSortedBy(second, compare))
    return mergeSortedRuns(first, second, compare);
  return [...first, ...second].sort(compare);
}
