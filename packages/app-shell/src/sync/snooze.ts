import { getPowerEvents } from "@corvanta/core/platform/powerEvents";
import { systemClock } from "@corvanta/core/sync/clock";
import {
  applySnooze,
  type SnoozeRequest,
  type SnoozeResult,
  SnoozeWakeRunner,
} from "@corvanta/core/sync/mutations/snooze";
import { getDatabase } from "@corvanta/database/databaseSlot";
import { getQueryClient } from "@corvanta/database/readCache/queryClient";

/** Snoozes (or, with a null time, wakes) messages in the registered store and the page's cache. */
export function runSnooze(request: SnoozeRequest): Promise<SnoozeResult> {
  return applySnooze(getDatabase(), getQueryClient(), request);
}

let wakeRunner: SnoozeWakeRunner | null = null;

/** A pass now, then every minute and on every resume; starting twice does nothing. */
export function startSnoozeWakeRunner(): void {
  if (wakeRunner) return;
  wakeRunner = new SnoozeWakeRunner(getDatabase(), systemClock, getPowerEvents());
  wakeRunner.start();
}

export function stopSnoozeWakeRunner(): void {
  wakeRunner?.stop();
  wakeRunner = null;
}
