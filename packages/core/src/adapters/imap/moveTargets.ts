import type { Email } from "../../models/email";
import { headerToEmail } from "./headerToEmail";
import type { ImapSession } from "./session";

/** How many of a target's newest messages stand for copies whose UIDs the server did not report. */
const UNREPORTED_COPY_MARGIN = 20;

interface PendingCopies {
  target: string;
  /** The copies' UIDs from COPYUID; null when the server gave none. */
  uids: number[] | null;
  count: number;
}

/**
 * Confirmed moves whose copies the store does not hold yet. The next delta
 * carries the copies beside the source's removal, so a moved message is
 * always listed in one of the two folders.
 */
export class MoveTargets {
  private pending: PendingCopies[] = [];

  record(target: string, moved: number, copies: ReadonlyMap<number, number>): void {
    const uids = copies.size > 0 ? [...copies.values()] : null;
    this.pending.push({ target, uids, count: moved });
  }

  get isEmpty(): boolean {
    return this.pending.length === 0;
  }

  /**
   * The copies as messages of their target folders. They stay pending until
   * `settle` is called, so a run that fails after fetching them fetches them again.
   */
  async collect(session: ImapSession, accountId: string): Promise<{ emails: Email[]; settle(): void }> {
    const batch = [...this.pending];
    const byTarget = new Map<string, { uids: Set<number>; unreported: number }>();
    for (const { target, uids, count } of batch) {
      const entry = byTarget.get(target) ?? { uids: new Set<number>(), unreported: 0 };
      if (uids) for (const uid of uids) entry.uids.add(uid);
      else entry.unreported += count;
      byTarget.set(target, entry);
    }
    const emails: Email[] = [];
    for (const [target, { uids, unreported }] of byTarget) {
      await session.ensureSelected(target);
      if (unreported > 0) {
        // Without COPYUID the copies are among the target's newest UIDs.
        const all = await session.uidSearchAll();
        for (const uid of all.slice(-(unreported + UNREPORTED_COPY_MARGIN))) uids.add(uid);
      }
      const rows = await session.fetchHeaders([...uids]);
      emails.push(...rows.map((row) => headerToEmail(row, target, accountId)));
    }
    return {
      emails,
      settle: () => {
        this.pending = this.pending.filter((entry) => !batch.includes(entry));
      },
    };
  }
}
