import { notRegisteredMessage } from "@corvanta/core/platform/serviceRegistry";

import type { Database } from "./database";

// Filled once by the bootstrap right after the store opens; not a platform
// service, so it stays out of the registration history.
let current: Database | undefined;

export function registerDatabase(db: Database): void {
  current = db;
}

export function getDatabase(): Database {
  if (!current) throw new Error(notRegisteredMessage("Database", "registerDatabase"));
  return current;
}

export function hasDatabase(): boolean {
  return current !== undefined;
}

export function resetDatabase(): void {
  current = undefined;
}
