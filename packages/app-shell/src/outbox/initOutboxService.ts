import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import { resolveSenderName } from "@corvanta/core/mail/senderName";
import type { DraftEmail } from "@corvanta/core/models/draft";
import type { PowerEvents } from "@corvanta/core/platform/powerEvents";
import type { SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import type { SyncClock } from "@corvanta/core/sync/clock";
import type { OutboxStore } from "@corvanta/core/sync/outbox/outboxStore";
import { OutboxService } from "@corvanta/core/sync/outbox/outboxService";
import type { SecureSendOutboxDeps } from "@corvanta/core/sync/outbox/secureSend";

import type { ToastInput } from "../stores/inbox/uiTypes";
import { autoArchiveAfterSend, type AutoArchiveDeps } from "./autoArchiveAfterSend";
import { getOutboxService, hasOutboxService, registerOutboxService } from "./outboxRegistry";

export interface OutboxWiring {
  db: OutboxStore & { accounts: { get(id: string): Promise<{ email: string; displayName: string } | null> } };
  resolveAdapter(accountId: string): EmailAdapter | null;
  powerEvents?: PowerEvents;
  secrets?: SecretStorage;
  /** The secure-send hooks without the sender name, which comes from the account. */
  secureSend?: Omit<SecureSendOutboxDeps, "resolveSenderName">;
  pushToast(toast: ToastInput): void;
  autoArchive: AutoArchiveDeps;
  clock?: SyncClock;
  /** Only the main window sends: a second page draining the same queue could send a message twice. */
  surface: "main" | "popover";
}

async function senderNameOf(wiring: OutboxWiring, accountId: string): Promise<string> {
  const account = await wiring.db.accounts.get(accountId);
  return account ? resolveSenderName(undefined, account.email, account) : "";
}

export function failedHardText(name: string): string {
  const who = name ? `A message from ${name}` : "A message";
  return `${who} couldn't be sent. It's waiting in your Outbox — open it to see the error and try again.`;
}

/**
 * The page's one outbox service: built, registered and started once, in the
 * main window only; a second call answers the same service.
 */
export async function initOutboxServiceShared(wiring: OutboxWiring): Promise<OutboxService | null> {
  if (wiring.surface !== "main") return null;
  if (hasOutboxService()) return getOutboxService();
  const service = new OutboxService({
    db: wiring.db,
    resolveAdapter: (accountId) => wiring.resolveAdapter(accountId),
    ...(wiring.powerEvents && { powerEvents: wiring.powerEvents }),
    ...(wiring.secrets && { secrets: wiring.secrets }),
    ...(wiring.clock && { clock: wiring.clock }),
    ...(wiring.secureSend && {
      secureSend: { ...wiring.secureSend, resolveSenderName: (accountId) => senderNameOf(wiring, accountId) },
    }),
    onSendFailedHard: async (accountId) => {
      wiring.pushToast({
        kind: "error",
        message: failedHardText(await senderNameOf(wiring, accountId)),
        durationMs: 12_000,
        dedupeKey: "outbox-send-failed-hard",
      });
    },
    onSendSucceeded: (accountId: string, draft: DraftEmail) =>
      autoArchiveAfterSend(accountId, draft, wiring.autoArchive),
  });
  registerOutboxService(service);
  await service.start();
  return service;
}
