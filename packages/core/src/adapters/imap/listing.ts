const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** The last `limit` of ascending UIDs, newest first. */
export function newestUids(uids: readonly number[], limit: number): number[] {
  return uids.slice(Math.max(0, uids.length - limit)).reverse();
}

/** "SINCE 5-Mar-2024" for the date's UTC day: the server matches by arrival day. */
export function sinceCriterion(date: Date): string {
  return `SINCE ${date.getUTCDate()}-${MONTHS[date.getUTCMonth()]}-${date.getUTCFullYear()}`;
}

export interface UidPage {
  uids: number[];
  nextPageToken: string | null;
}

/** One page below the token (a UID in decimal), newest first; the token of the next page is its lowest UID. */
export function uidPage(ascending: readonly number[], limit: number, pageToken?: string): UidPage {
  const below = pageToken !== undefined && /^\d+$/.test(pageToken) ? Number(pageToken) : null;
  const eligible = below === null ? ascending : ascending.filter((uid) => uid < below);
  const uids = newestUids(eligible, limit);
  if (uids.length === 0) return { uids, nextPageToken: null };
  const lowest = uids[uids.length - 1] as number;
  const more = eligible.some((uid) => uid < lowest);
  return { uids, nextPageToken: more ? String(lowest) : null };
}
