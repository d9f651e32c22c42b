import { BodyHydrator } from "@corvanta/core/sync/hydration/bodyHydrator";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { getAdapter } from "../startup/adapterRegistry";
import { type BodyHydratorFactory, registerBodyHydratorFactory } from "../startup/syncSeams";
import { getBlobStore, hasBlobStore, initWebBlobStore } from "./blobStoreRegistry";

/** The page's body fetcher over the opened mail store, the live adapters and the blob store. */
export const createBodyHydrator: BodyHydratorFactory = ({ bus, concurrency, onBodyHydrated }) =>
  new BodyHydrator({
    db: getDatabase(),
    resolve: getAdapter,
    blobs: hasBlobStore() ? getBlobStore() : initWebBlobStore(),
    bus,
    concurrency,
    onBodyHydrated,
  });

/** Start-up builds the hydrator through this factory once the mail store is open. */
export function registerBodyHydration(): void {
  registerBodyHydratorFactory(createBodyHydrator);
}
