import type { DatabaseEvent } from "./databaseEvent";

type ListField = "ids" | "deletedIds" | "deletedThreadIds";
const LIST_FIELDS: readonly ListField[] = ["ids", "deletedIds", "deletedThreadIds"];

function union(earlier: readonly string[] | undefined, later: readonly string[]): string[] {
  return [...new Set([...(earlier ?? []), ...later])];
}

/**
 * Events held back until their writes are committed, merged by kind, account
 * and mailbox: two hundred inserts into one folder reach listeners as one event.
 * An event naming no messages (anything in its scope may have changed) is kept
 * apart from those that do, so merging never narrows it to their ids.
 */
export class EventQueue {
  private readonly byScope = new Map<string, DatabaseEvent>();

  add(event: DatabaseEvent): void {
    const named = (event.ids?.length ?? 0) > 0 ? "ids" : "";
    const scope = [event.kind, event.accountId ?? "", event.mailboxId ?? "", named].join("\0");
    const earlier = this.byScope.get(scope);
    if (!earlier) {
      this.byScope.set(scope, { ...event });
      return;
    }
    for (const field of LIST_FIELDS) {
      const later = event[field];
      if (later && later.length > 0) earlier[field] = union(earlier[field], later);
    }
    // Merged with a write that may have changed message rows, it says no more that none did.
    if (!event.listOrderOnly) delete earlier.listOrderOnly;
  }

  /** The merged events in first-seen order; the queue is empty afterwards. */
  take(): DatabaseEvent[] {
    const events = [...this.byScope.values()];
    this.byScope.clear();
    return events;
  }
}
