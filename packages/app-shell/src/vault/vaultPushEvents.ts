import { createLogger } from "@corvanta/core/observability/logger";
import { getDeviceId } from "@corvanta/core/platform/backend/deviceId";
import {
  BACKEND_PUSH_CONNECTION_ID,
  type EventSourceClient,
  type EventSourceEvent,
} from "@corvanta/core/platform/push/eventSourceClient";
import { systemClock, type SyncClock } from "@corvanta/core/sync/clock";

import { findEntry } from "../stores/inbox/accountRegistryModel";
import { useInboxStore } from "../stores/inboxStore";

export const DEFAULT_ORIGIN_LABEL = "Another device";

export interface VaultPushDeps {
  /** Pulls the vault and applies what changed. */
  pullAndApply(): Promise<unknown>;
  deviceId?: () => Promise<string>;
  clock?: SyncClock;
}

interface VaultEventData {
  type?: unknown;
  accountId?: unknown;
  accountEmail?: unknown;
  accountProvider?: unknown;
  originDeviceLabel?: unknown;
  originDeviceId?: unknown;
}

const log = createLogger("corvanta.vault.push");
const nonEmptyText = (value: unknown): value is string => typeof value === "string" && value !== "";

function parse(data: string): VaultEventData | null {
  try {
    const parsed: unknown = JSON.parse(data);
    return typeof parsed === "object" && parsed !== null ? (parsed as VaultEventData) : null;
  } catch {
    return null;
  }
}

/** Acts on one frame of the backend's push stream; anything but a well-formed vault event is ignored. */
export async function handleVaultPushEvent(event: EventSourceEvent, deps: VaultPushDeps): Promise<void> {
  if (event.id !== BACKEND_PUSH_CONNECTION_ID || event.type !== "vault") return;
  const data = parse(event.data);
  if (!data || !nonEmptyText(data.accountId)) return;
  const { accountId } = data;
  const store = useInboxStore.getState();
  if (data.type === "account-deleted") {
    const identity =
      nonEmptyText(data.accountProvider) && nonEmptyText(data.accountEmail)
        ? { provider: data.accountProvider, email: data.accountEmail }
        : undefined;
    store.applyRemoteAccountDeletion(accountId, identity);
    return;
  }
  if (data.type !== "account-added") return;
  if (typeof data.accountEmail !== "string" || typeof data.accountProvider !== "string") return;
  const ownDevice = await (deps.deviceId ?? getDeviceId)().catch(() => null);
  if (ownDevice !== null && data.originDeviceId === ownDevice) return;
  if (findEntry(useInboxStore.getState().accounts, accountId)) return;
  useInboxStore.getState().addPendingRemoteAccount({
    accountId,
    accountEmail: data.accountEmail,
    accountProvider: data.accountProvider,
    originDeviceLabel: nonEmptyText(data.originDeviceLabel) ? data.originDeviceLabel : DEFAULT_ORIGIN_LABEL,
    receivedAt: (deps.clock ?? systemClock).now(),
  });
  await deps
    .pullAndApply()
    .catch((error: unknown) =>
      log.info(
        `[vaultPush] pull after account-added failed: ${error instanceof Error ? error.message : String(error)}`,
      ),
    );
}

/** Listens to the client's frames until the answered function is called; no client, nothing to do. */
export function listenForVaultPush(client: EventSourceClient | null, deps: VaultPushDeps): () => void {
  if (!client) return () => undefined;
  return client.addEventListener((event) => {
    void handleVaultPushEvent(event, deps).catch((error: unknown) =>
      log.warn(
        `[vaultPush] handling a vault event failed: ${error instanceof Error ? error.message : String(error)}`,
      ),
    );
  });
}
