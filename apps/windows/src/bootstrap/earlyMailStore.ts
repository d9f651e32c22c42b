import type { Database } from "@corvanta/database/database";
import { openWindowsDatabase } from "@corvanta/database/openMailStore";

import { checkWindowsEnvironment } from "../lib/checkWindowsEnvironment";

let early: Promise<Database> | null = null;
let taken = false;

/**
 * Begins opening the mail store while the application's modules still load:
 * its key, its file and its schema check are host round trips of their own.
 * Only inside the desktop shell, and only before the bootstrap asked for it.
 */
export function startMailStoreOpenEarly(): void {
  if (early || taken || !checkWindowsEnvironment().ok) return;
  const opening = openWindowsDatabase();
  // The bootstrap that takes this open reports its failure.
  opening.catch(() => undefined);
  early = opening;
}

/** The bootstrap's open: the one begun early, taken once; a later start opens afresh. */
export function openMailStoreForBootstrap(): Promise<Database> {
  taken = true;
  const opening = early ?? openWindowsDatabase();
  early = null;
  return opening;
}
