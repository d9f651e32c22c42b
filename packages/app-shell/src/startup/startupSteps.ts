/**
 * Start-up steps that other parts of the page provide (the mutation runner,
 * the blob store, the calendar engine, the queues ...). Each registers its
 * step by name before the bootstrap runs; a step nobody registered is
 * skipped, so the bootstrap runs with whatever the page has.
 */
export type StartupStepName =
  | "deviceIdProvider"
  | "blobStore"
  | "calendarEngine"
  /** The calendar popover's engine: writes only, no background polling. */
  | "calendarWriteEngine"
  | "inPageReminders"
  | "startContactEngine"
  | "initSenderAvatars"
  | "initOutboxServiceShared"
  | "startSnoozeWakeRunner"
  | "startJanitor"
  | "calendarQueryPrewarm"
  | "proactiveRefreshIfStale"
  | "desktopReminders"
  | "desktopSenderAvatars"
  | "backendTokenPrewarm"
  | "fastmailAdapterRepair"
  | "deferredProtonUnlock";

/** A step reads what it needs (the mail store, the query cache) from their registries. */
export type StartupStep = () => unknown;

const steps = new Map<StartupStepName, StartupStep>();

export function registerStartupStep(name: StartupStepName, step: StartupStep): void {
  steps.set(name, step);
}

export function getStartupStep(name: StartupStepName): StartupStep | null {
  return steps.get(name) ?? null;
}

/** Runs the step when one is registered. */
export async function runStartupStep(name: StartupStepName): Promise<void> {
  await steps.get(name)?.();
}

/** Runs the step inside its own guard: a failure is logged and start-up goes on. */
export async function runGuardedStartupStep(name: StartupStepName): Promise<void> {
  try {
    await runStartupStep(name);
  } catch (error) {
    console.warn(`[bootstrap] ${name} failed (non-fatal):`, error);
  }
}
