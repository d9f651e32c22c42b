import { loudSlot } from "@corvanta/core/platform/serviceRegistry";

import type { Database } from "./database";

// Filled once by the bootstrap right after the store opens; not a platform
// service, so it stays out of the registration history.
const slot = loudSlot<Database>("Database", "registerDatabase", { noted: false });

export function registerDatabase(db: Database): void {
  slot.register(db);
}

export function getDatabase(): Database {
  return slot.get();
}

export function hasDatabase(): boolean {
  return slot.has();
}

export function resetDatabase(): void {
  slot.reset();
}
