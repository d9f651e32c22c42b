import { getImageProxyClient } from "@corvanta/core/features/imageProxy/imageProxyClient";
import { createLogger } from "@corvanta/core/observability/logger";
import { apiBase } from "@corvanta/core/platform/backend/backendBuildSettings";
import { getPlatformFetch } from "@corvanta/core/platform/platformFetch";
import { ImagePreloader, registerImagePreloader } from "@corvanta/core/sync/imagePreloader/imagePreloader";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { getAdapter } from "../startup/adapterRegistry";
import { type ImagePreloaderFactory, registerImagePreloaderFactory } from "../startup/syncSeams";
import { useInboxStore } from "../stores/inboxStore";
import { getBlobStore, hasBlobStore, initWebBlobStore } from "./blobStoreRegistry";

/** Signs through the image proxy client registered at start-up; none registered: nothing is signed. */
async function signImageUrls(urls: string[]): Promise<Readonly<Record<string, string>> | null> {
  const client = getImageProxyClient();
  return client ? ((await client.signUrls(urls))?.signed ?? null) : null;
}

/** The page's image preloader over the mail store, the live adapters, the blob store and the proxy. */
export const createImagePreloader: ImagePreloaderFactory = ({ concurrency }) => {
  const preloader = new ImagePreloader({
    db: getDatabase(),
    resolve: getAdapter,
    blobStore: hasBlobStore() ? getBlobStore() : initWebBlobStore(),
    concurrency,
    signImageUrls,
    backendOrigin: apiBase(),
    remoteContentMode: () => useInboxStore.getState().remoteContentMode,
    fetch: getPlatformFetch(),
    log: createLogger("corvanta.sync"),
  });
  registerImagePreloader(preloader);
  return preloader;
};

/** Start-up builds the preloader through this factory with the body hydrator. */
export function registerImagePreloading(): void {
  registerImagePreloaderFactory(createImagePreloader);
}
