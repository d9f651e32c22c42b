import type { DatabaseEventBus } from "../events/databaseEventBus";

export interface ContactEmailSource {
  listEmailsByAccount(accountId: string): Promise<readonly string[]>;
}

/** An account's contact addresses, lower-cased, kept until a contact or account write. */
export class CachedContactEmailsLookup {
  private readonly byAccount = new Map<string, Promise<Set<string>>>();
  private readonly unsubscribe: () => void;

  constructor(
    private readonly contacts: ContactEmailSource,
    bus: DatabaseEventBus,
  ) {
    this.unsubscribe = bus.subscribe((event) => {
      if (event.kind !== "contacts" && event.kind !== "accounts") return;
      // An account's deletion cascades to its contacts without a "contacts" event.
      if (event.accountId === undefined) this.byAccount.clear();
      else this.byAccount.delete(event.accountId);
    });
  }

  get(accountId: string): Promise<Set<string>> {
    let entry = this.byAccount.get(accountId);
    if (!entry) {
      entry = this.contacts
        .listEmailsByAccount(accountId)
        .then((emails) => new Set(emails.map((e) => e.toLowerCase())));
      // A failed read is not kept: the next call asks again.
      entry.catch(() => this.byAccount.get(accountId) === entry && this.byAccount.delete(accountId));
      this.byAccount.set(accountId, entry);
    }
    return entry;
  }

  dispose(): void {
    this.unsubscribe();
    this.byAccount.clear();
  }
}
