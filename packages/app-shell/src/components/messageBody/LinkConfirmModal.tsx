import type { PhishingWarningKind } from "@corvanta/core/rendering/linkMismatch";
import { formatLinkConfirmUrlPreview, visibleUrlDiffers } from "@corvanta/core/rendering/linkClick";
import { openInNewWindow } from "@corvanta/ui/html";
import { hexAlpha, useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../stores/inboxStore";
import { DialogButton } from "../DialogButton";
import { DialogCard, DialogHost } from "../DialogHost";

const PREVIEW_LIMIT = 180;

export interface LinkConfirmModalProps {
  href: string;
  visibleText: string;
  warning: PhishingWarningKind | null;
  onCancel: () => void;
  onConfirm: () => void;
}

function UrlField({ label, url, highlighted }: { label: string; url: string; highlighted?: boolean }) {
  const theme = useTheme();
  const preview = formatLinkConfirmUrlPreview(url, PREVIEW_LIMIT);
  return (
    <div style={{ marginTop: theme.spacing[12] }}>
      <div style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text3 }}>{label}</div>
      <div
        style={{
          marginTop: theme.spacing[4],
          padding: theme.spacing[8],
          borderRadius: theme.radius.sm,
          wordBreak: "break-all",
          fontFamily: "monospace",
          fontSize: theme.typography.sizes.msgMeta,
          background: highlighted ? hexAlpha(theme.colors.accent, 0.12) : theme.colors.panelAlt,
          color: theme.colors.text,
        }}
      >
        {preview.text}
      </div>
      {preview.truncated && (
        <div style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text3 }}>
          {`Preview limited to the first ${PREVIEW_LIMIT} characters.`}
        </div>
      )}
    </div>
  );
}

/** Asks before a link from a message body leaves for the browser. */
export function LinkConfirmModal({ href, visibleText, warning, onCancel, onConfirm }: LinkConfirmModalProps) {
  const theme = useTheme();
  const textIsUrl = /^https?:\/\//i.test(visibleText);
  const suspicious = warning !== null || visibleUrlDiffers(visibleText, href);
  return (
    <DialogHost visible onDismiss={onCancel} zIndex={3000} aria-label="Open external link?">
      <DialogCard maxWidth={520}>
        <h2 style={{ margin: 0, fontSize: theme.typography.sizes.title }}>Open external link?</h2>
        <p style={{ color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>
          Email links can point to phishing sites. Confirm the destination before continuing.
        </p>
        {suspicious && (
          <div role="alert" style={{ color: theme.colors.danger, fontSize: theme.typography.sizes.msgMeta }}>
            <strong>SUSPICIOUS</strong> The link text and the destination don’t match. Verify the URL below
            carefully.
          </div>
        )}
        {textIsUrl && <UrlField label="Link text says" url={visibleText} />}
        <UrlField label="Actually points to" url={href} highlighted />
        <div
          style={{
            display: "flex",
            justifyContent: "flex-end",
            gap: theme.spacing[8],
            marginTop: theme.spacing[16],
          }}
        >
          <DialogButton label="Cancel" onPress={onCancel} />
          <DialogButton
            label="Open Link"
            accessibilityLabel="Open link"
            variant="primary"
            onPress={onConfirm}
          />
        </div>
      </DialogCard>
    </DialogHost>
  );
}

/** The one confirmation dialog of the reading pane, over the store's pending link. */
export function LinkConfirmModalHost({ open = openInNewWindow }: { open?: (url: string) => void }) {
  const pending = useInboxStore((state) => state.pendingLinkConfirm);
  const dismiss = useInboxStore((state) => state.dismissLinkConfirm);
  if (!pending) return null;
  return (
    <LinkConfirmModal
      href={pending.href}
      visibleText={pending.visibleText}
      warning={pending.warning as PhishingWarningKind | null}
      onCancel={dismiss}
      onConfirm={() => {
        dismiss();
        open(pending.href);
      }}
    />
  );
}
