import type { DraftEmail } from "../../models/draft";
import type { CryptoPlatform } from "../../platform/vault/cryptoPlatform";
import { buildSecureNotice } from "./secureNotice";
import type { SecureSendClient } from "./secureSendClient";
import { encryptSecureMessage, type SecureSealer } from "./secureSendCrypto";

/** What an upload left behind: enough to send the notice again without a second upload. */
export interface SecureSendResult {
  id: string;
  fragmentSecretB64: string;
}

export const SECURE_SEND_RETENTION_MS = 28 * 24 * 60 * 60 * 1000;

export interface ApplySecureSendOptions {
  client: SecureSendClient;
  platform: CryptoPlatform;
  senderName: string;
  viewerBaseUrl: string;
  now: number;
  priorResult?: SecureSendResult | null;
  /** Where the sealing runs; by default in this thread over `platform`. */
  seal?: SecureSealer;
}

/**
 * The notice draft that leaves in place of a secure-send draft. Every gap
 * rejects: plaintext is never returned.
 */
export async function applySecureSend(
  draft: DraftEmail,
  options: ApplySecureSendOptions,
): Promise<{ draft: DraftEmail; result: SecureSendResult }> {
  const secure = draft.secureSend;
  if (!secure) throw new Error("applySecureSend: draft.secureSend is not set");
  const attachments = draft.attachments.map((attachment) => {
    if (!attachment.data)
      throw new Error(
        `secure send requires hydrated attachment bytes (missing for "${attachment.filename}")`,
      );
    return { name: attachment.filename, mime: attachment.contentType, bytes: attachment.data };
  });
  let result = options.priorResult ?? null;
  if (!result) {
    const seal = options.seal ?? ((input) => encryptSecureMessage(options.platform, input));
    const sealed = await seal({
      bodyHtml: draft.bodyHtml,
      attachments,
      password: secure.password,
      hint: secure.hint ?? "",
      expiresAt: options.now + SECURE_SEND_RETENTION_MS,
    });
    const { id } = await options.client.upload(sealed.upload);
    result = { id, fragmentSecretB64: sealed.fragmentSecretB64 };
  }
  const url = `${options.viewerBaseUrl.replace(/\/+$/, "")}/s/${result.id}#${result.fragmentSecretB64}`;
  const notice = buildSecureNotice({ senderName: options.senderName, hint: secure.hint, url });
  const outgoing: DraftEmail = { ...draft, bodyHtml: notice.html, bodyText: notice.text, attachments: [] };
  delete outgoing.secureSend;
  return { draft: outgoing, result };
}
