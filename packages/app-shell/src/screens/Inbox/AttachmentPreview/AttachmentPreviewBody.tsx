import type { Attachment } from "@corvanta/core/models/attachment";
import { imageMimeOf } from "@corvanta/core/rendering/imageBytes";

import { ImageViewer } from "./ImageViewer";
import { PdfViewer } from "./PdfViewer";
import { viewerKindOf } from "./previewModel";
import { TextViewer } from "./TextViewer";
import { UnsupportedFallback } from "./UnsupportedFallback";
import { useObjectUrl } from "./useObjectUrl";

export interface AttachmentPreviewBodyProps {
  attachment: Attachment;
  emailId: string;
  bytes: Uint8Array | null;
  fileUri: string | null;
  /** A stored still image's one-time address, shown in place of its bytes. */
  imageUrl?: string;
  onSave: () => void;
  saving: boolean;
}

/** The viewer for the attachment's type. */
export function AttachmentPreviewBody({
  attachment,
  emailId,
  bytes,
  fileUri,
  imageUrl,
  onSave,
  saving,
}: AttachmentPreviewBodyProps) {
  const kind = viewerKindOf(attachment.contentType);
  const imageBytes = kind === "image" && !fileUri && !imageUrl ? bytes : null;
  const objectUrl = useObjectUrl(
    imageBytes,
    imageBytes ? imageMimeOf(imageBytes, attachment.contentType) : "",
  );
  const imageUri = fileUri ?? imageUrl ?? objectUrl;
  const empty = new Uint8Array();
  switch (kind) {
    case "image":
      return <ImageViewer uri={imageUri} contentType={attachment.contentType} bytes={bytes} />;
    case "pdf":
      return (
        <PdfViewer bytes={bytes ?? empty} filename={attachment.filename} onSave={onSave} saving={saving} />
      );
    case "text":
      return <TextViewer bytes={bytes ?? empty} />;
    default:
      return (
        <UnsupportedFallback attachment={attachment} emailId={emailId} onSave={onSave} saving={saving} />
      );
  }
}
