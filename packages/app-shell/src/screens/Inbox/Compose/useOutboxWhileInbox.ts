import { useEffect } from "react";

import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { initOutboxServiceShared } from "../../../outbox/initOutboxService";
import { useInboxStore } from "../../../stores/inboxStore";

const store = () => useInboxStore.getState();

/**
 * Starts the page's outbox once the inbox shows, so that what compose sends
 * leaves; the service itself guards against a second start.
 */
export function useOutboxWhileInbox(): void {
  useEffect(() => {
    if (!hasDatabase()) return;
    initOutboxServiceShared({
      db: getDatabase(),
      resolveAdapter: (accountId) =>
        store().accounts.find((entry) => entry.account.id === accountId)?.adapter ?? null,
      pushToast: (toast) => void store().pushToast(toast),
      surface: "main",
      autoArchive: {
        settings: () => store(),
        archive: (accountId, emailId) => store().archiveEmail(emailId, accountId),
        // Undoing an automatic archive needs the inbox's id, which new messages never do.
        inboxOf: () => null,
        moveToMailbox: (accountId, emailId, inboxId) =>
          store().moveEmailToMailbox(emailId, inboxId, accountId),
        isForeground: () => document.visibilityState === "visible",
        pushToast: (toast) => void store().pushToast(toast),
      },
    }).catch((error: unknown) => console.warn("[compose] the outbox did not start:", error));
  }, []);
}
