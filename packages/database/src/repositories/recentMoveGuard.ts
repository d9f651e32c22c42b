/** How long a user's folder move is protected from a server view computed before it. */
export const RECENT_MOVE_GUARD_MS = 30_000;

/**
 * Messages the user just moved between folders. Recorded synchronously when
 * the user acts, before the move's transaction (and its latch) is committed.
 */
export class RecentMoveGuard {
  private readonly movedAt = new Map<string, number>();

  constructor(private readonly now: () => number = Date.now) {}

  mark(accountId: string, emailId: string): void {
    this.movedAt.set(`${accountId}|${emailId}`, this.now());
  }

  /** True within 30 s of the move; an expired entry is dropped when asked. */
  isRecent(accountId: string, emailId: string): boolean {
    const key = `${accountId}|${emailId}`;
    const at = this.movedAt.get(key);
    if (at === undefined) return false;
    if (this.now() - at < RECENT_MOVE_GUARD_MS) return true;
    this.movedAt.delete(key);
    return false;
  }
}
