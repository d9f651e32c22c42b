import { quietSlot } from "@corvanta/core/platform/serviceRegistry";
import type { BodyHydratorPort } from "@corvanta/core/sync/syncEngineDeps";

import type { ActivityBus } from "./activityBus";

/**
 * Services of the synchronisation wiring that other parts of the page build.
 * Each registers its factory here; while one is absent its step does nothing.
 */

/** The body fetcher: built over the activity bus, told when a body landed. */
export interface BodyHydrator extends BodyHydratorPort {
  setConcurrency(concurrency: number): void;
  /** At shutdown: no fetch starts and no timer stays armed. */
  stop?(): void;
}
export interface BodyHydratorFactoryOptions {
  bus: ActivityBus;
  concurrency: number;
  onBodyHydrated: (accountId: string, emailId: string) => void;
}
export type BodyHydratorFactory = (options: BodyHydratorFactoryOptions) => BodyHydrator;

const bodyHydrators = quietSlot<BodyHydratorFactory | null>("registerBodyHydratorFactory", null);
export const registerBodyHydratorFactory = bodyHydrators.register;
export const getBodyHydratorFactory = bodyHydrators.get;

/** Loads a message's remote images ahead of the user. */
export interface ImagePreloader {
  enqueueForEmail(accountId: string, emailId: string): void;
  setPaused(paused: boolean): void;
}
export type ImagePreloaderFactory = (options: { concurrency: number }) => ImagePreloader;

const preloaders = quietSlot<ImagePreloaderFactory | null>("registerImagePreloaderFactory", null);
export const registerImagePreloaderFactory = preloaders.register;
export const getImagePreloaderFactory = preloaders.get;

/** The `onBodyHydrated` callback that loads the message's images next. */
export function createBodyHydratedImagePreloadCallback(
  preloader: ImagePreloader | null,
): (accountId: string, emailId: string) => void {
  return (accountId, emailId) => preloader?.enqueueForEmail(accountId, emailId);
}

/** A window fill: older mail of one folder, fetched page by page in the background. */
export interface WindowFillRequest {
  kind: "window_fill";
  accountId: string;
  mailboxId: string;
  pageToken: null;
  cutoffAt: number;
  beforeAt?: number;
}
export interface BackfillScheduler {
  enqueue(job: WindowFillRequest): void | Promise<void>;
  /** At shutdown: no page starts and no timer stays armed. */
  stop?(): void;
}
export type BackfillSchedulerFactory = (options: { bus: ActivityBus }) => BackfillScheduler;

const backfills = quietSlot<BackfillSchedulerFactory | null>("registerBackfillSchedulerFactory", null);
export const registerBackfillSchedulerFactory = backfills.register;
export const getBackfillSchedulerFactory = backfills.get;

/** Pushes the vault's outbox now; the vault registers it. */
export type VaultFlusher = () => Promise<void>;
const vaultFlushers = quietSlot<VaultFlusher | null>("registerVaultFlusher", null);
export const registerVaultFlusher = vaultFlushers.register;
export const getVaultFlusher = vaultFlushers.get;

/**
 * The new-mail notifier's per-account cursor: seeded when an account's
 * adapter is registered, so mail it already had is never announced.
 */
export interface NewMailCursorSeeder {
  seed(accountId: string): void | Promise<void>;
}
const seeders = quietSlot<NewMailCursorSeeder | null>("registerNewMailCursorSeeder", null);
export const registerNewMailCursorSeeder = seeders.register;
export const getNewMailCursorSeeder = seeders.get;
