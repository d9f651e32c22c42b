import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";
import { startReconciler } from "@corvanta/app-shell/startup/startReconciler";
import { startSyncEngine } from "@corvanta/app-shell/startup/startSyncEngine";
import { getAdapter, onAdapterRegistered } from "@corvanta/app-shell/startup/adapterRegistry";
import { initActionQueueShared } from "@corvanta/app-shell/sync/actionQueueRegistry";
import { MutationRunner } from "@corvanta/core/sync/mutations/mutationRunner";
import { registerMutationRunner } from "@corvanta/core/sync/mutations/runnerRegistry";
import { runGuardedStartupStep, runStartupStep } from "@corvanta/app-shell/startup/startupSteps";
import type { BootstrapResult } from "@corvanta/app-shell/startup/bootstrapTypes";
import type { Database } from "@corvanta/database/database";
import { registerDatabase } from "@corvanta/database/databaseSlot";
import type { DatabaseDriver } from "@corvanta/database/drivers/types";
import { openMailStore } from "@corvanta/database/openMailStore";
import { startDatabaseQueryBridge } from "@corvanta/database/readCache/queryBridge";
import { getQueryClient } from "@corvanta/database/readCache/queryClient";

import { armPostAccountsHooks } from "./postAccountsHooks";
import { registerLazySearch, SEARCH_START_DELAY_MS } from "./lazySearch";
import { ensureSearchSubsystem } from "@corvanta/database/search/lazySearchStarter";

export interface BootstrapWebOverrides {
  openDatabase?: () => Promise<Database>;
  openSearchDatabase?: () => Promise<DatabaseDriver>;
  clock?: SyncClock;
}

let inFlight: Promise<BootstrapResult> | null = null;

/** The runner of every local change to mail; changes left half-done by the last run are undone first. */
async function startMutationRunner(db: Database): Promise<void> {
  const runner = new MutationRunner({
    db,
    qc: getQueryClient(),
    onRollback: (event) =>
      console.warn(`[MutationRunner] rolled back ${event.kind} (${event.reason}): ${event.description}`),
  });
  registerMutationRunner(runner);
  await runner.recover();
  runner.start();
}

let drainOnRegistration: (() => void) | null = null;

async function startActionQueue(): Promise<void> {
  try {
    const queue = initActionQueueShared({ resolveAdapter: getAdapter });
    // Accounts load after the queue starts; changes left by the last run go out once their adapters exist.
    drainOnRegistration ??= onAdapterRegistered((accountId) => void queue.drainAccount(accountId));
  } catch (error) {
    console.warn("[bootstrap] initActionQueueShared failed (non-fatal):", error);
  }
}

/**
 * The steps that guard their own failure need nothing of each other's work
 * but the action queue's registration, which is made as it starts. Each
 * starts in the fixed order, and they finish together: their host calls
 * overlap instead of each waiting for the last (the driver still runs this
 * page's transactions one after another).
 */
async function startGuardedSteps(): Promise<void> {
  await Promise.all([
    runGuardedStartupStep("inPageReminders"),
    runGuardedStartupStep("startContactEngine"),
    runGuardedStartupStep("initSenderAvatars"),
    startActionQueue(),
    runGuardedStartupStep("initOutboxServiceShared"),
    runGuardedStartupStep("startSnoozeWakeRunner"),
    runGuardedStartupStep("startJanitor"),
  ]);
}

const messageOf = (error: unknown): string => (error instanceof Error ? error.message : String(error));

/**
 * Brings up the page's long-lived services in their fixed order. Only the
 * steps without a guard of their own are fatal: their failure answers
 * {kind: "error"}. Accounts arrive afterwards, from this device's token store
 * and from the vault, so a finished run answers "no-accounts".
 */
async function doBootstrapWeb(overrides: BootstrapWebOverrides): Promise<BootstrapResult> {
  const clock = overrides.clock ?? systemClock;
  try {
    await runStartupStep("deviceIdProvider");
    const db = await (overrides.openDatabase ?? openMailStore)();
    registerDatabase(db);
    startDatabaseQueryBridge(db.events, getQueryClient());
    await startMutationRunner(db);
    await runStartupStep("blobStore");
    startReconciler(db);
    startSyncEngine({ db, clock });
    registerLazySearch(db, overrides.openSearchDatabase);
    await runStartupStep("calendarEngine");
    await startGuardedSteps();
    armPostAccountsHooks(clock);
    clock.setTimeout(() => void ensureSearchSubsystem(), SEARCH_START_DELAY_MS);
    return { kind: "no-accounts" };
  } catch (error) {
    console.error("[bootstrapWeb] FAILED:", error);
    return { kind: "error", message: messageOf(error) };
  }
}

/** The shared bootstrap, one run per page; a failed run is forgotten so a later call retries. */
export function bootstrapWeb(overrides: BootstrapWebOverrides = {}): Promise<BootstrapResult> {
  if (inFlight) return inFlight;
  const run = doBootstrapWeb(overrides).then(
    (result) => {
      if (result.kind === "error" && inFlight === run) inFlight = null;
      return result;
    },
    (error: unknown) => {
      if (inFlight === run) inFlight = null;
      throw error;
    },
  );
  inFlight = run;
  return run;
}
