/** One message or thread of one account: ids are unique only within an account. */
export interface AccountItem {
  accountId: string;
  id: string;
}

/** A set of account items, in first-added order. */
export class AccountItemSet {
  private readonly items = new Map<string, AccountItem>();

  get size(): number {
    return this.items.size;
  }

  add(accountId: string, id: string): void {
    this.items.set(`${accountId}\n${id}`, { accountId, id });
  }

  delete(accountId: string, id: string): void {
    this.items.delete(`${accountId}\n${id}`);
  }

  /** Everything queued; the set is empty afterwards. */
  take(): AccountItem[] {
    const taken = [...this.items.values()];
    this.items.clear();
    return taken;
  }

  clear(): void {
    this.items.clear();
  }
}
