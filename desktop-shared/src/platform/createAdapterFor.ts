import { makeCreateAdapterFor, type SupportedProvider } from "@corvanta/app-shell/lib/makeCreateAdapterFor";
import { registerCreateAdapterFor } from "@corvanta/core/platform/adapterFactory";
import { getTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { getDatabase } from "@corvanta/database/databaseSlot";
import { ImapSyncStateRepo } from "@corvanta/database/repositories/imapSyncStateRepo";

import { createDesktopTcpTransport } from "./tcp";

export { AccountLockedError } from "@corvanta/app-shell/lib/accountLockedError";

// Only the providers whose adapters this build carries; the others' accounts stay locked until theirs arrive.
const DESKTOP_PROVIDERS: readonly SupportedProvider[] = ["imap"];

/** The desktop's adapter factory over the registered token store and the opened mail store. */
export const createAdapterFor = makeCreateAdapterFor({
  getTokenStore,
  supportedProviders: DESKTOP_PROVIDERS,
  createTcpTransport: createDesktopTcpTransport,
  getImapSyncStateRepo: () => new ImapSyncStateRepo(getDatabase().driver),
  getEmailRepo: () => getDatabase().emails,
});

registerCreateAdapterFor(createAdapterFor);
