import { getImagePreloader } from "@corvanta/core/sync/imagePreloader/imagePreloader";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

export interface SelectedImagePreloadDeps {
  hasStoredBody(accountId: string, emailId: string): Promise<boolean>;
  /** The registered preloader's remote lane; null when none runs in this page. */
  enqueueRemoteImages: ((accountId: string, emailId: string) => void) | null;
}

const pageDeps = (): SelectedImagePreloadDeps => ({
  hasStoredBody: async (accountId, emailId) =>
    hasDatabase() && (await getDatabase().bodies.get(accountId, emailId)) !== null,
  enqueueRemoteImages: registeredRemoteLane(),
});

function registeredRemoteLane(): SelectedImagePreloadDeps["enqueueRemoteImages"] {
  try {
    const preloader = getImagePreloader();
    return (accountId, emailId) => preloader.enqueueRemoteImagesForEmail(accountId, emailId);
  } catch {
    // Pages without the synchronisation pieces (the calendar popover) preload nothing.
    return null;
  }
}

/**
 * Once per message in the page's lifetime, when its body is stored, hands a
 * selected message's remote images to the preloader. The preloader fetches
 * only what the remote-content decision allows, through the image proxy.
 */
export function createSelectedImagePreload(
  deps: () => SelectedImagePreloadDeps,
): (accountId: string, emailId: string) => Promise<void> {
  const queued = new Set<string>();
  return async (accountId, emailId) => {
    const key = `${accountId}\u0000${emailId}`;
    const { hasStoredBody, enqueueRemoteImages } = deps();
    if (queued.has(key) || !enqueueRemoteImages) return;
    if (!(await hasStoredBody(accountId, emailId).catch(() => false))) return;
    if (queued.has(key)) return;
    queued.add(key);
    enqueueRemoteImages(accountId, emailId);
  };
}

export const preloadSelectedRemoteImages = createSelectedImagePreload(pageDeps);
