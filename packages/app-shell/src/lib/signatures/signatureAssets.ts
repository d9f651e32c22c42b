import { base64ToBytes } from "@corvanta/core/utils/base64";

import type { ComposeDraftAttachment } from "../../screens/Inbox/Compose/draft/composeDraft";
import type { SignatureDefinition } from "./signatureModel";

const SIGNATURE_ATTACHMENT_PREFIX = "signature-inline-";

/** The signature's inline images as compose attachments carrying their bytes. */
export function signatureAssetsToComposeAttachments(
  signature: SignatureDefinition,
): ComposeDraftAttachment[] {
  return (signature.assets ?? []).map((asset) => {
    const data = base64ToBytes(asset.dataBase64);
    return {
      id: `${SIGNATURE_ATTACHMENT_PREFIX}${signature.id}-${asset.id ?? asset.contentId}`,
      name: asset.filename,
      size: asset.size ?? data.length,
      contentType: asset.contentType,
      inline: true,
      contentId: asset.contentId.replace(/^<(.*)>$/, "$1"),
      data,
    };
  });
}

/** The attachments without any signature's inline images. */
export function removeSignatureInlineAttachments(
  attachments: readonly ComposeDraftAttachment[],
): ComposeDraftAttachment[] {
  return attachments.filter((attachment) => !attachment.id.startsWith(SIGNATURE_ATTACHMENT_PREFIX));
}
