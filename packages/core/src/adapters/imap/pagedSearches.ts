/** How long a listing's search is kept after its last page. */
export const PAGED_SEARCH_KEEP_MS = 60_000;
/** Listings kept at once: one per folder being paged, a few at most. */
export const PAGED_SEARCHES_KEPT = 4;

interface PagedSearch {
  mailbox: string;
  uidValidity: number;
  criteria: string;
  ascending: readonly number[];
  usedAt: number;
}

/**
 * The UIDs a paged listing's first page searched for, kept for its later
 * pages. Pages go down from a UID, and a mailbox gives every new message a
 * UID above all it holds, so each later page's messages were in that first
 * answer; what was expunged since is listed too, and its headers simply do
 * not come. A server's search can cost tens of milliseconds per page in a
 * large folder. A new UIDVALIDITY, other criteria, or a listing left alone
 * for a minute searches afresh.
 */
export class PagedSearches {
  private readonly kept: PagedSearch[] = [];

  constructor(private readonly now: () => number = () => Date.now()) {}

  /** The ascending UIDs kept for this listing, or null. */
  take(mailbox: string, uidValidity: number, criteria: string): readonly number[] | null {
    this.dropStale();
    const entry = this.kept.find(
      (kept) => kept.mailbox === mailbox && kept.uidValidity === uidValidity && kept.criteria === criteria,
    );
    if (!entry) return null;
    entry.usedAt = this.now();
    return entry.ascending;
  }

  /** Keeps a first page's answer, in place of the folder's last one. */
  keep(mailbox: string, uidValidity: number, criteria: string, ascending: readonly number[]): void {
    this.dropStale();
    const index = this.kept.findIndex((kept) => kept.mailbox === mailbox);
    if (index >= 0) this.kept.splice(index, 1);
    this.kept.push({ mailbox, uidValidity, criteria, ascending, usedAt: this.now() });
    if (this.kept.length > PAGED_SEARCHES_KEPT) this.kept.shift();
  }

  private dropStale(): void {
    const oldest = this.now() - PAGED_SEARCH_KEEP_MS;
    for (let index = this.kept.length - 1; index >= 0; index--) {
      if ((this.kept[index]?.usedAt ?? 0) < oldest) this.kept.splice(index, 1);
    }
  }
}
