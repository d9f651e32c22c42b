import type { SyncClock } from "@corvanta/core/sync/clock";

import { startMainOutbox } from "../outbox/startMainOutbox";
import { useInboxStore } from "../stores/inboxStore";
import { initWebBlobStore } from "../sync/blobStoreRegistry";
import { type JanitorGates, startJanitor } from "../sync/janitorService";
import { startSnoozeWakeRunner } from "../sync/snooze";
import { getActivityBus, hasActivityBus } from "./activityBus";
import { initSenderAvatars } from "./initSenderAvatars";
import { registerStartupStep } from "./startupSteps";

/** The janitor sweeps only while the user is idle or away and no account is bootstrapping. */
export const janitorGates: Required<Omit<JanitorGates, "clock">> = {
  activity: () => (hasActivityBus() ? getActivityBus().getState() : "idle"),
  // The status bridge copies each engine snapshot into the store.
  accountStates: () =>
    [...useInboxStore.getState().syncStatusByAccount.values()].map((status) => status.state),
};

/**
 * The main window's own start-up steps: the blob store, the sender avatars,
 * the outbox, the snooze waker and the janitor. The calendar popover registers none of
 * them, so only one page sends mail and sweeps the store.
 */
export function registerMainWindowStartupSteps(options: { clock?: SyncClock } = {}): void {
  registerStartupStep("blobStore", initWebBlobStore);
  registerStartupStep("desktopSenderAvatars", initSenderAvatars);
  registerStartupStep("initOutboxServiceShared", startMainOutbox);
  registerStartupStep("startSnoozeWakeRunner", startSnoozeWakeRunner);
  registerStartupStep("startJanitor", () =>
    startJanitor({ ...janitorGates, ...(options.clock && { clock: options.clock }) }),
  );
}
