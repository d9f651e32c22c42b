import { applyBootstrapEntriesToStore } from "@corvanta/app-shell/startup/applyEntries";
import type { BootstrapResult } from "@corvanta/app-shell/startup/bootstrapTypes";
import { selectBootstrapDefaultEntry } from "@corvanta/app-shell/startup/defaultEntry";
import { registerStartupImapIdleSources } from "@corvanta/app-shell/startup/imapIdleSources";
import {
  loadBootstrapSelectionSettings,
  prehydrateBootstrapSettings,
} from "@corvanta/app-shell/startup/prehydrateSettings";
import { seedBootstrapSeenCursors } from "@corvanta/app-shell/startup/seenCursors";

import { bootTrace } from "../lib/bootTrace";
import { bootstrapWindows } from "./bootstrapWindows";
import { armShutdownOnUnload } from "./shutdownOnUnload";

let session: Promise<BootstrapResult> | null = null;

async function start(): Promise<BootstrapResult> {
  armShutdownOnUnload();
  registerStartupImapIdleSources();
  await prehydrateBootstrapSettings();
  const result = await bootstrapWindows();
  bootTrace(`bootstrap finished: ${result.kind}`);
  if (result.kind === "ready") {
    const defaultEntry = selectBootstrapDefaultEntry(result.entries, await loadBootstrapSelectionSettings());
    seedBootstrapSeenCursors(result.entries);
    applyBootstrapEntriesToStore(result.entries, {
      defaultEntry,
      onAddAccountError: (entry, error) =>
        console.warn(`[bootstrapWindows] adding account ${entry.account.id} failed:`, error),
    });
  }
  return result;
}

/**
 * Runs the main window's bootstrap once and puts a "ready" result's accounts
 * into the store, as the desktop shell does with it.
 */
export function startWindowsSession(): Promise<BootstrapResult> {
  session ??= start().then((result) => {
    if (result.kind === "error") session = null;
    return result;
  });
  return session;
}
