import type { SecureSendClient } from "../../features/secureSend/secureSendClient";
import type { DraftEmail } from "../../models/draft";
import type { SecretStorage } from "../../platform/secretStorage/secretStorage";

export type { SecureSendClient };

/** What the outbox needs to send a secure-send draft; the transform encrypts, uploads and returns a notice. */
export interface SecureSendOutboxDeps {
  getClient(): SecureSendClient | null;
  resolveSenderName(accountId: string): string | Promise<string>;
  viewerBaseUrl?: string;
  /** Absent until the secure-send transform registers itself. */
  transform?(
    draft: DraftEmail,
    context: { accountId: string; client: SecureSendClient; senderName: string; viewerBaseUrl?: string },
  ): Promise<DraftEmail>;
}

export const REFUSE_PLAINTEXT =
  "[outboxService] Secure Send was requested but no encrypted payload is present (missing/empty password) — refusing to send the plaintext draft";
const NO_DEPS =
  "outbox: draft requests Secure Send but no SecureSendOutboxDeps are registered — refusing to send the plaintext draft";
const NO_CLIENT =
  "outbox: draft requests Secure Send but no SecureSendClient is registered — refusing to send the plaintext draft";
const NO_SECRET_STORAGE =
  "[outboxService] Secure Send needs the secret storage to keep the password — refusing to queue the message";

/** Where a queued message's secure-send password waits while its row does. */
export function securePasswordName(messageId: string): string {
  return `corvanta:outbox-secure-send:${messageId}`;
}

/** Where a queued message's upload (its id and link secret) waits, so a retry sends the same link. */
export function secureResultName(messageId: string): string {
  return `corvanta:outbox-secure-send-result:${messageId}`;
}

/**
 * The draft as the outbox row keeps it: the intent and the hint, never the
 * password, which goes to the secret storage under the message's name.
 */
export async function stashSecurePassword(
  draft: DraftEmail & { messageId: string },
  secrets: SecretStorage | undefined,
): Promise<DraftEmail> {
  if (!draft.secureSend) return draft;
  const { password, hint } = draft.secureSend;
  const stored: DraftEmail = {
    ...draft,
    secureSendIntended: true,
    secureSend: { password: "", ...(hint !== undefined && { hint }) },
  };
  if (password === "") return stored;
  if (!secrets) throw new Error(NO_SECRET_STORAGE);
  await secrets.set(securePasswordName(draft.messageId), password);
  return stored;
}

/** The draft with its password back from the secret storage; without one it has no secure-send payload. */
export async function withSecurePassword(
  draft: DraftEmail,
  secrets: SecretStorage | undefined,
): Promise<DraftEmail> {
  if (!draft.secureSendIntended && !draft.secureSend) return draft;
  const password = draft.messageId && secrets ? await secrets.get(securePasswordName(draft.messageId)) : null;
  const restored: DraftEmail = { ...draft };
  if (password) restored.secureSend = { ...draft.secureSend, password };
  else delete restored.secureSend;
  return restored;
}

/** Refuses a draft that asked for secure send but has nothing to encrypt with. */
export function assertNotPlaintextSecureSend(draft: DraftEmail, rowId: number): void {
  if (draft.secureSendIntended && !draft.secureSend?.password) {
    console.warn(
      `[secure-send] outbox REFUSING plaintext send row=${rowId}: secureSendIntended but no secureSend payload (missing/empty password)`,
    );
    throw new Error(REFUSE_PLAINTEXT);
  }
}

/** The notice draft that replaces a secure-send draft; any gap refuses instead of sending plaintext. */
export async function secureNoticeDraft(
  draft: DraftEmail,
  accountId: string,
  deps: SecureSendOutboxDeps | undefined,
): Promise<DraftEmail> {
  if (!draft.secureSend) return draft;
  if (!deps?.transform) throw new Error(NO_DEPS);
  const client = deps.getClient();
  if (!client) throw new Error(NO_CLIENT);
  const senderName = await deps.resolveSenderName(accountId);
  const notice = await deps.transform(draft, {
    accountId,
    client,
    senderName,
    ...(deps.viewerBaseUrl !== undefined && { viewerBaseUrl: deps.viewerBaseUrl }),
  });
  console.info(
    `[secure-send] outbox transformed draft → encrypted notice (acct=${accountId}); adapter receives ciphertext-link, not plaintext`,
  );
  return notice;
}
