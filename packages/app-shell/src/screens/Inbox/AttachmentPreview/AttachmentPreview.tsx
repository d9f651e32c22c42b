import { useEffect, useRef, useState } from "react";

import type { Attachment } from "@corvanta/core/models/attachment";
import { cardShadow, useTheme } from "@corvanta/ui/theme";

import type { AttachmentContentContext } from "../../../hooks/attachmentBytes";
import {
  readAttachmentBytes,
  useAttachmentAdapter,
  useAttachmentContent,
  type UseAttachmentContentResult,
} from "../../../hooks/useAttachmentContent";
import { saveToDownloads } from "../../../lib/saveToDownloads";
import { useModalEscape } from "../../../shortcuts/useCommand";
import { useInboxStore } from "../../../stores/inboxStore";
import { DialogButton } from "../../../components/DialogButton";
import { scrimBlack } from "../../../components/surfaces";
import { AttachmentPreviewBody } from "./AttachmentPreviewBody";
import { PreviewSpinner } from "./PreviewSpinner";
import { previewMetaLine, saveButtonLabel, showsStillImage } from "./previewModel";

const fileUriPath = (uri: string): string => decodeURIComponent(uri.replace(/^file:\/\//, ""));

/**
 * Saving from the preview: the file-backed copy when there is one, else the
 * bytes, read only now when the image was shown from its address.
 */
function useSave(
  attachment: Attachment,
  context: AttachmentContentContext,
  content: UseAttachmentContentResult,
) {
  const { bytes, fileUri, imageUrl } = content;
  const adapter = useAttachmentAdapter(context.accountId);
  const [saving, setSaving] = useState(false);
  const [savedPath, setSavedPath] = useState<string | null>(null);
  const save = async () => {
    if ((!bytes && !fileUri && !imageUrl) || saving) return;
    setSaving(true);
    try {
      const data = fileUri
        ? { filePath: fileUriPath(fileUri) }
        : (bytes ?? (await readAttachmentBytes(attachment, context, adapter)));
      setSavedPath(await saveToDownloads(attachment, data));
    } catch (error) {
      setSavedPath(null);
      console.warn("[AttachmentPreview] save failed:", error);
    } finally {
      setSaving(false);
    }
  };
  return { saving, savedPath, save };
}

/** The full-window preview of the attachment the store names; nothing while none is open. */
export function AttachmentPreview() {
  const preview = useInboxStore((state) => state.attachmentPreview);
  const close = useInboxStore((state) => state.closeAttachmentPreview);
  if (!preview) return null;
  return (
    <PreviewCard
      key={`${preview.accountId}|${preview.emailId}|${(preview.attachment as Attachment).id}`}
      accountId={preview.accountId}
      emailId={preview.emailId}
      attachment={preview.attachment as Attachment}
      onClose={close}
    />
  );
}

interface PreviewCardProps {
  accountId: string;
  emailId: string;
  attachment: Attachment;
  onClose: () => void;
}

function PreviewCard({ accountId, emailId, attachment, onClose }: PreviewCardProps) {
  const theme = useTheme();
  const context = { accountId, emailId };
  const content = useAttachmentContent(attachment, context, true, {
    stillImage: showsStillImage(attachment.contentType),
  });
  const { saving, savedPath, save } = useSave(attachment, context, content);
  const closeButton = useRef<HTMLButtonElement>(null);
  useModalEscape(true, onClose);

  // Focus moves into the preview and goes back where it was when it closes.
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    closeButton.current?.focus();
    return () => before?.focus();
  }, []);

  const name = attachment.filename || "Attachment";
  const hasContent = content.bytes !== null || content.fileUri !== null || content.imageUrl !== undefined;
  return (
    <div
      style={{
        position: "fixed",
        inset: 0,
        zIndex: 1200,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      <div
        aria-hidden
        onClick={onClose}
        style={{ position: "absolute", inset: 0, background: scrimBlack(0.55) }}
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-label={name}
        style={{
          position: "relative",
          width: "min(1000px, calc(100vw - 48px))",
          height: "min(720px, calc(100vh - 48px))",
          display: "flex",
          flexDirection: "column",
          background: theme.colors.readBg,
          borderRadius: theme.radius.lg,
          overflow: "hidden",
          ...cardShadow("high"),
        }}
      >
        <header
          style={{
            display: "flex",
            alignItems: "center",
            gap: 12,
            padding: "10px 14px",
            borderBottom: `1px solid ${theme.colors.borderSoft}`,
            background: theme.colors.panelAlt,
          }}
        >
          <div style={{ flex: 1, minWidth: 0 }}>
            <div
              style={{
                color: theme.colors.text,
                fontWeight: 600,
                fontSize: theme.typography.sizes.msgSender,
                overflow: "hidden",
                textOverflow: "ellipsis",
                whiteSpace: "nowrap",
              }}
            >
              {name}
            </div>
            <div style={{ color: theme.colors.text3, fontSize: theme.typography.sizes.msgMeta }}>
              {previewMetaLine(attachment.contentType, attachment.size, savedPath)}
            </div>
          </div>
          <DialogButton
            label={saveButtonLabel(saving, savedPath)}
            variant="primary"
            onPress={() => void save()}
            disabled={!hasContent || saving}
          />
          <button
            ref={closeButton}
            type="button"
            aria-label="Close preview"
            onClick={onClose}
            style={{
              border: "none",
              background: "transparent",
              cursor: "pointer",
              color: theme.colors.text2,
              fontSize: theme.typography.sizes.title,
              lineHeight: 1,
              padding: theme.spacing[4],
            }}
          >
            ×
          </button>
        </header>
        <div style={{ flex: 1, minHeight: 0, display: "flex", flexDirection: "column" }}>
          {content.loading ? (
            <PreviewSpinner />
          ) : content.error ? (
            <p role="alert" style={{ padding: 24, color: theme.colors.danger }}>
              {content.error}
            </p>
          ) : (
            <AttachmentPreviewBody
              attachment={attachment}
              emailId={emailId}
              bytes={content.bytes}
              fileUri={content.fileUri}
              imageUrl={content.imageUrl}
              onSave={() => void save()}
              saving={saving}
            />
          )}
        </div>
      </div>
    </div>
  );
}
