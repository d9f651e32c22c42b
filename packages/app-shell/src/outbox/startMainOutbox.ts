import { createSecureSendOutboxHooks } from "@corvanta/core/features/secureSend/secureSendOutboxHooks";
import { getPowerEvents } from "@corvanta/core/platform/powerEvents";
import { getSecretStorage, hasSecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";
import type { OutboxService } from "@corvanta/core/sync/outbox/outboxService";
import { getDatabase } from "@corvanta/database/databaseSlot";

import { getAdapter, onAdapterRegistered } from "../startup/adapterRegistry";
import { useInboxStore } from "../stores/inboxStore";
import { initOutboxServiceShared } from "./initOutboxService";
import { spawnSealWorker } from "./spawnSealWorker";
import { createWorkerSecureSealer } from "./workerSecureSealer";

const store = () => useInboxStore.getState();

let drainOnRegistration: (() => void) | null = null;

/**
 * The main window's outbox, started with the page's other queues: mail left
 * queued by the last run leaves without waiting for a screen to mount.
 */
export async function startMainOutbox(): Promise<OutboxService | null> {
  const secrets = hasSecretStorage() ? getSecretStorage() : undefined;
  const service = await initOutboxServiceShared({
    db: getDatabase(),
    resolveAdapter: getAdapter,
    powerEvents: getPowerEvents(),
    ...(secrets && {
      secrets,
      secureSend: createSecureSendOutboxHooks({
        secrets,
        platform: createWebCryptoPlatform(),
        // Sealing large attachments takes seconds the window must keep painting through.
        ...(typeof Worker === "function" && { seal: createWorkerSecureSealer(spawnSealWorker) }),
        viewerBaseUrl: import.meta.env.VITE_CORVANTA_SECURE_VIEWER_BASE ?? "https://corvanta.app",
      }),
    }),
    pushToast: (toast) => void store().pushToast(toast),
    surface: "main",
    autoArchive: {
      settings: () => store(),
      archive: (accountId, emailId) => store().archiveEmail(emailId, accountId),
      // Undoing an automatic archive needs the inbox's id, which new messages never do.
      inboxOf: () => null,
      moveToMailbox: (accountId, emailId, inboxId) => store().moveEmailToMailbox(emailId, inboxId, accountId),
      isForeground: () => document.visibilityState === "visible",
      pushToast: (toast) => void store().pushToast(toast),
    },
  });
  // Accounts load after the queues start; their mail leaves once their adapters exist.
  if (service && !drainOnRegistration)
    drainOnRegistration = onAdapterRegistered((accountId) => void service.drainAccount(accountId));
  return service;
}
