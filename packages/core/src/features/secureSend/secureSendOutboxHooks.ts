import { applySecureSend, type SecureSendResult } from "./applySecureSend";
import { getSecureSendClient } from "./secureSendClient";
import type { SecretStorage } from "../../platform/secretStorage/secretStorage";
import type { CryptoPlatform } from "../../platform/vault/cryptoPlatform";
import type { SecureSealer } from "./secureSendCrypto";
import { type SecureSendOutboxDeps, secureResultName } from "../../sync/outbox/secureSend";

export interface SecureSendHookOptions {
  secrets: SecretStorage;
  platform: CryptoPlatform;
  /** Where the sealing runs (a worker in the page); by default in this thread. */
  seal?: SecureSealer;
  viewerBaseUrl: string;
  now?: () => number;
}

function parseResult(text: string | null): SecureSendResult | null {
  if (!text) return null;
  try {
    const value = JSON.parse(text) as Partial<SecureSendResult>;
    return typeof value.id === "string" && typeof value.fragmentSecretB64 === "string"
      ? { id: value.id, fragmentSecretB64: value.fragmentSecretB64 }
      : null;
  } catch {
    return null;
  }
}

/**
 * The outbox's secure-send transform. The upload's id and link secret are
 * kept in the secret storage under the message's name, never in the row, so
 * a retry (even after a restart) sends the same link without a second upload.
 */
export function createSecureSendOutboxHooks(
  options: SecureSendHookOptions,
): Omit<SecureSendOutboxDeps, "resolveSenderName"> {
  const now = options.now ?? Date.now;
  return {
    getClient: getSecureSendClient,
    viewerBaseUrl: options.viewerBaseUrl,
    async transform(draft, { client, senderName, viewerBaseUrl }) {
      if (!draft.messageId) throw new Error("applySecureSend: the queued message has no id");
      const name = secureResultName(draft.messageId);
      const priorResult = parseResult(await options.secrets.get(name));
      const { draft: notice, result } = await applySecureSend(draft, {
        client,
        platform: options.platform,
        ...(options.seal && { seal: options.seal }),
        senderName,
        viewerBaseUrl: viewerBaseUrl ?? options.viewerBaseUrl,
        now: now(),
        priorResult,
      });
      if (!priorResult) await options.secrets.set(name, JSON.stringify(result));
      return notice;
    },
  };
}
