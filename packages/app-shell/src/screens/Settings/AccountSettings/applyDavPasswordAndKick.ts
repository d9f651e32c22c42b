import { useInboxStore } from "../../../stores/inboxStore";
import { davAccountEngine, type DavEngineKind } from "./davEngines";

const ENGINES: readonly DavEngineKind[] = ["calendar", "contacts"];

/**
 * Stores the new DAV password, clears the reconnect flag, then starts the
 * account over in each engine that runs (one not started yet is skipped).
 */
export async function applyDavPasswordAndKick(davAccountId: string, password: string): Promise<void> {
  const store = useInboxStore.getState();
  await store.setDavPassword(davAccountId, password);
  store.setAccountNeedsReconnect(davAccountId, false);
  for (const kind of ENGINES) {
    const engine = davAccountEngine(kind);
    if (!engine) continue;
    try {
      await engine.bootstrapAccount(davAccountId);
    } catch (error) {
      // The password is stored; the engine retries on its own schedule.
      console.warn(`[dav-reconnect] ${kind} bootstrap of ${davAccountId} failed:`, error);
    }
  }
}
