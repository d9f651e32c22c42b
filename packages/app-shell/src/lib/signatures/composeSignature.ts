import type { ComposeDraft } from "../../screens/Inbox/Compose/draft/composeDraft";
import { applySignatureToHtml } from "./applySignatureToHtml";
import { resolveAccountSignature, type SignatureAccount } from "./resolveSignature";
import { removeSignatureInlineAttachments, signatureAssetsToComposeAttachments } from "./signatureAssets";

export interface SenderChoice {
  accounts: readonly SignatureAccount[];
  /** The active account, for a draft whose account is not among `accounts`. */
  fallbackAccount: SignatureAccount | null;
  accountId: string | null;
  identityId: string | null;
}

/**
 * The draft sent as the given account and identity, its managed signature
 * swapped for that sender's: the old block and its inline images go, the
 * new ones come (unless the user deleted the signature).
 */
export function withSenderSignature(draft: ComposeDraft, sender: SenderChoice): ComposeDraft {
  const context = draft.replyAction ? "replyForward" : "newMessage";
  const signature = resolveAccountSignature({ ...sender, context });
  const applied = applySignatureToHtml({
    bodyHtml: draft.bodyHtml,
    signature,
    context,
    previousSignatureId: draft.managedSignatureId ?? null,
    userRemovedSignature: draft.managedSignatureUserRemoved === true,
  });
  const attachments = removeSignatureInlineAttachments(draft.attachments);
  if (applied.signatureId && signature) attachments.push(...signatureAssetsToComposeAttachments(signature));
  return {
    ...draft,
    fromAccountId: sender.accountId,
    fromIdentityId: sender.identityId,
    bodyHtml: applied.html,
    // An unchanged body keeps its own text (a reply's "> " lines).
    bodyText: applied.html === draft.bodyHtml ? draft.bodyText : applied.text || draft.bodyText,
    attachments,
    managedSignatureId: applied.signatureId,
  };
}
