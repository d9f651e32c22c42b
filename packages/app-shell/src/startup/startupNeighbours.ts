import { registerInboxNeighbours } from "../stores/inbox/inboxNeighbours";
import { enqueueWindowFillIfNeeded } from "./accountBackfill";
import { getActivityBus, hasActivityBus } from "./activityBus";

/** What start-up provides to the inbox store: the window fill and the user's activity. */
export function registerStartupNeighbours(): void {
  registerInboxNeighbours({
    enqueueWindowFillIfNeeded,
    userActivity: () => (hasActivityBus() ? getActivityBus().getState() : "idle"),
  });
}
