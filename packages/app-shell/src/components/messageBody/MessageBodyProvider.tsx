import { type ReactNode, useMemo } from "react";

import { getImageProxyClient } from "@corvanta/core/rendering/imageProxySlot";
import { createInlineBlobStore } from "@corvanta/core/sync/blobs/blobStore";
import { getDatabase } from "@corvanta/database/databaseSlot";
import { EmailBodyEnvironmentProvider } from "@corvanta/ui/html";

import { getBlobStore, hasBlobStore } from "../../sync/blobStoreRegistry";
import { useInboxStore } from "../../stores/inboxStore";
import { buildEmailBodySources } from "./emailBodySources";
import { LinkConfirmModalHost } from "./LinkConfirmModal";
import { useEmailBodyEnvironment } from "./useEmailBodyEnvironment";

/**
 * Gives every message body below it the mail store, the blob store and the
 * accounts' adapters, and shows the one link confirmation they ask for.
 * Needs the opened mail store.
 */
export function MessageBodyProvider({ children }: { children: ReactNode }) {
  const accounts = useInboxStore((state) => state.accounts);
  const focusedAccountId = useInboxStore((state) => state.focusedAccountIdOfMailbox);
  const cachedContent = useInboxStore((state) => state.cachedSelectedEmailContent);
  const sources = useMemo(() => {
    const db = getDatabase();
    // Reads only: without a registered store the rows of the mail store are read as they are.
    const blobs = hasBlobStore() ? getBlobStore() : createInlineBlobStore(db);
    return buildEmailBodySources({
      db,
      blobs,
      accounts,
      focusedAccountId,
      cachedContent,
      imageProxy: getImageProxyClient(),
    });
  }, [accounts, focusedAccountId, cachedContent]);
  const environment = useEmailBodyEnvironment(sources);
  return (
    <EmailBodyEnvironmentProvider value={environment}>
      {children}
      <LinkConfirmModalHost open={environment.openExternal} />
    </EmailBodyEnvironmentProvider>
  );
}
