import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import { emptyContactEmailsLookup } from "@corvanta/core/mail/contactEmails";
import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";
import { SyncEngine } from "@corvanta/core/sync/syncEngine";
import type { AccountState, BodyHydratorPort } from "@corvanta/core/sync/syncEngineDeps";

import { setBackfillScheduler } from "./accountBackfill";
import { adapterMap, registerAdapterRegistry } from "./adapterRegistry";
import { armBodyCatchUp } from "./bodyCatchUp";
import { useInboxStore } from "../stores/inboxStore";
import { getShutdownBarrier, type ShutdownBarrier } from "./shutdownBarrier";
import { startActivityBus, HYDRATION_CONCURRENCY, HYDRATION_PAUSED } from "./startActivityBus";
import { pingSyncForAccount } from "./syncBeacon";
import type { SyncWiringStore } from "./syncEngineStore";
import { getSyncEngine, hasSyncEngine, registerSyncEngine } from "./syncEngineRegistry";
import {
  type BodyHydrator,
  createBodyHydratedImagePreloadCallback,
  getBackfillSchedulerFactory,
  getBodyHydratorFactory,
  getImagePreloaderFactory,
  getNewMailCursorSeeder,
  getVaultFlusher,
} from "./syncSeams";
import { registerAccountRemovalWiring } from "./accountRemovalWiring";
import { registerStartupNeighbours } from "./startupNeighbours";
import { wireSyncStatusToStore } from "./syncStatusBridge";

export interface StartSyncEngineOptions {
  /** The opened mail store. */
  db: SyncWiringStore;
  folderIdIndexBootstrap?: { initialDelayMs?: number };
  clock?: SyncClock;
  barrier?: ShutdownBarrier;
  /** Where pointer and touch starts are watched (the page's document by default). */
  inputTarget?: EventTarget | null;
}

/** Drops bodies while no hydrator is registered; the first page's envelopes still land. */
const noBodies: BodyHydratorPort = { enqueue: () => undefined, prioritize: () => undefined };

function wireAdapterRegistry(): void {
  const adapters = adapterMap();
  registerAdapterRegistry(
    (accountId: string, adapter: EmailAdapter) => {
      // The cursor first: the engine must not announce the mail the account already had.
      void Promise.resolve(getNewMailCursorSeeder()?.seed(accountId)).catch((error: unknown) =>
        console.warn("[startSyncEngine] new-mail cursor seeding failed:", error),
      );
      adapters.set(accountId, adapter);
    },
    (accountId: string) => adapters.delete(accountId),
  );
}

function accountState(accountId: string): AccountState {
  const entry = useInboxStore.getState().accounts.find((candidate) => candidate.account.id === accountId);
  return {
    needsReconnect: entry?.needsReconnect === true,
    locked: entry?.locked === true,
    hasAdapter: adapterMap().has(accountId),
  };
}

async function seedFolderIdIndex(db: SyncWiringStore, clock: SyncClock): Promise<void> {
  const started = clock.now();
  try {
    const count = await db.folderIdIndex.bulkCopyFromEmailMailboxesIfEmpty(started);
    if (count > 0)
      console.info("[startSyncEngine] folder_id_index bootstrap copy complete", {
        count,
        durationMs: clock.now() - started,
      });
  } catch (error) {
    console.warn(
      "[startSyncEngine] folder_id_index bulk-copy from email_mailboxes failed (non-fatal):",
      error,
    );
  }
}

function addDrains(barrier: ShutdownBarrier, engine: SyncEngine, db: SyncWiringStore, release: () => void) {
  barrier.addDrain(async () => {
    const flush = getVaultFlusher();
    if (!flush) return;
    await flush().catch((error: unknown) => console.warn("[shutdown] vault flush failed:", error));
  }, "vault-flush");
  barrier.addDrain(() => {
    release();
    engine.stop();
  }, "engine-stop");
  // Contact lookups arrive with the contacts store; until then there is nothing cached to drop.
  barrier.addDrain(() => undefined, "contact-lookup-dispose");
  barrier.addDrain(() => db.close(), "db-close");
}

/**
 * Brings up the synchronisation engine with everything around it: the adapter
 * registry, the activity bus, the body hydrator and image preloader where
 * they are registered, the status bridge, the backfill scheduler, the
 * catch-up seeding, the folder-id index and the shutdown drains. A second
 * call answers the engine already running.
 */
export function startSyncEngine(options: StartSyncEngineOptions): SyncEngine {
  if (hasSyncEngine()) return getSyncEngine();
  const { db } = options;
  const clock = options.clock ?? systemClock;
  const barrier = options.barrier ?? getShutdownBarrier();

  wireAdapterRegistry();

  const preloader = getImagePreloaderFactory()?.({ concurrency: HYDRATION_CONCURRENCY }) ?? null;
  let hydrator: BodyHydrator | null = null;
  const activity = startActivityBus(
    (concurrency) => {
      hydrator?.setConcurrency(concurrency);
      preloader?.setPaused(concurrency === HYDRATION_PAUSED);
    },
    { clock, inputTarget: options.inputTarget },
  );
  hydrator =
    getBodyHydratorFactory()?.({
      bus: activity.bus,
      concurrency: HYDRATION_CONCURRENCY,
      onBodyHydrated: createBodyHydratedImagePreloadCallback(preloader),
    }) ?? null;

  const contacts = emptyContactEmailsLookup;
  const engine = new SyncEngine({
    db,
    resolver: (accountId) => adapterMap().get(accountId) ?? null,
    listAccountIds: () => [...adapterMap().keys()],
    bodyHydrator: hydrator ?? noBodies,
    barrier,
    contactEmailsLookup: contacts,
    getAccountState: accountState,
    onAccountSynced: (accountId) => pingSyncForAccount(accountId),
    clock,
  });
  engine.start();
  registerSyncEngine(engine);
  wireSyncStatusToStore();

  const backfill = getBackfillSchedulerFactory()?.({ bus: activity.bus }) ?? null;
  setBackfillScheduler(backfill);
  registerStartupNeighbours();
  registerAccountRemovalWiring();
  const stopCatchUp = hydrator ? armBodyCatchUp(engine, activity.bus, clock) : () => undefined;

  const delay = options.folderIdIndexBootstrap?.initialDelayMs ?? 0;
  if (delay > 0) clock.setTimeout(() => void seedFolderIdIndex(db, clock), delay);
  else void seedFolderIdIndex(db, clock);

  addDrains(barrier, engine, db, () => {
    stopCatchUp();
    activity.stop();
    hydrator?.stop?.();
    backfill?.stop?.();
  });
  return engine;
}
