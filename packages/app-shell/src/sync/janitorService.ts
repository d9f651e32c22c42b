import { createLogger } from "@corvanta/core/observability/logger";
import { type SyncClock, systemClock } from "@corvanta/core/sync/clock";
import { Janitor, pauseAsLong } from "@corvanta/core/sync/blobs/janitor";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { getBlobStore } from "./blobStoreRegistry";
import { getJanitorEmailRetentionCutoffMs, getJanitorSizeCapBytes } from "./retentionBridges";

const log = createLogger("corvanta.sync");

const FIRST_SWEEP_MS = 30_000;
const SWEEP_EVERY_MS = 1_800_000;
const ORPHAN_STALE_MS = 7 * 24 * 60 * 60 * 1000;
const MESSAGE_CEILING = 50_000;
const BUSY_RECHECK_MS = 1_000;
/** A performance entry per finished sweep, for traces and benchmarks. */
export const JANITOR_SWEEP_MEASURE = "corvanta.janitor.sweep";

/** When a sweep may run: the user idle or away, and no account bootstrapping. */
export interface JanitorGates {
  /** "idle", "active" or "background"; without it the user counts as idle. */
  activity?: () => string;
  /** The accounts' sync states from the engine's latest status snapshot. */
  accountStates?: () => readonly string[];
  clock?: SyncClock;
}

let running: { stop: () => void } | null = null;

/**
 * Between two delete batches: the usual pause, then as long as the gates
 * are shut. A clean-up far past its limits takes many batches, and each one
 * holds the store; the user's triage and reads go first. Ends once stopped.
 */
export async function waitBetweenBatches(
  lastBatchMs: number,
  mayRun: () => boolean,
  stopped: () => boolean,
  clock: SyncClock,
): Promise<void> {
  await pauseAsLong(lastBatchMs);
  while (!stopped() && !mayRun())
    await new Promise<void>((resume) => clock.setTimeout(resume, BUSY_RECHECK_MS));
}

/** A sweep 30 s after start, then every 30 minutes; starting twice does nothing. */
export function startJanitor(gates: JanitorGates = {}): void {
  if (running) return;
  const clock = gates.clock ?? systemClock;
  let stopped = false;
  const mayRun = () => {
    const activity = gates.activity?.() ?? "idle";
    const bootstrapping = (gates.accountStates?.() ?? []).includes("bootstrapping");
    return !bootstrapping && (activity === "idle" || activity === "background");
  };
  const janitor = new Janitor({
    db: getDatabase(),
    blobStore: getBlobStore(),
    sizeCapBytes: getJanitorSizeCapBytes,
    orphanStaleMs: ORPHAN_STALE_MS,
    perAccountMessageCap: MESSAGE_CEILING,
    getEmailRetentionCutoffMs: getJanitorEmailRetentionCutoffMs,
    now: () => clock.now(),
    betweenBatches: (lastBatchMs) => waitBetweenBatches(lastBatchMs, mayRun, () => stopped, clock),
  });
  let timer: unknown = null;
  let sweeping = false;
  const tick = async () => {
    timer = clock.setTimeout(() => void tick(), SWEEP_EVERY_MS);
    if (sweeping || !mayRun()) return;
    sweeping = true;
    const startedAt = performance.now();
    try {
      const result = await janitor.sweep();
      performance.measure(JANITOR_SWEEP_MEASURE, { start: startedAt, detail: result });
    } catch (error) {
      log.error("[janitor] sweep failed:", error);
    } finally {
      sweeping = false;
    }
  };
  timer = clock.setTimeout(() => void tick(), FIRST_SWEEP_MS);
  running = {
    stop: () => {
      stopped = true;
      if (timer !== null) clock.clearTimeout(timer);
      timer = null;
    },
  };
}

export function stopJanitor(): void {
  running?.stop();
  running = null;
}
