import type { QueryClient } from "@tanstack/react-query";

import type { DatabaseEventKind } from "../events/databaseEvent";
import type { DatabaseEventBus } from "../events/databaseEventBus";

/** Kinds whose reads join another kind's table, and so go stale with it. */
const JOINED_BY: Partial<Record<DatabaseEventKind, readonly DatabaseEventKind[]>> = {
  email_mailboxes: ["emails"],
  mailboxes: ["emails"],
  calendars: ["events"],
};

/**
 * Invalidates the cached reads of every kind that changed, once per script
 * turn. By kind only, so per-account and cross-account reads refresh together.
 */
export function startDatabaseQueryBridge(bus: DatabaseEventBus, client: QueryClient): () => void {
  const pending = new Set<DatabaseEventKind>();
  let stopped = false;

  const flush = () => {
    const kinds = [...pending];
    pending.clear();
    if (stopped) return;
    for (const kind of kinds) {
      void client.invalidateQueries({ queryKey: ["db", kind], refetchType: "active" });
    }
  };

  const unsubscribe = bus.subscribe((event) => {
    if (pending.size === 0) queueMicrotask(flush);
    pending.add(event.kind);
    for (const joined of JOINED_BY[event.kind] ?? []) pending.add(joined);
  });

  return () => {
    stopped = true;
    unsubscribe();
  };
}
