import { useTheme } from "@corvanta/ui/theme";

import type { SelectedEmail } from "../../../hooks/useSelectedThread";
import { useInboxStore } from "../../../stores/inboxStore";

type AttachmentRow = SelectedEmail["attachments"][number];

/** The non-inline attachments, or all of them when every one is inline. */
export function visibleAttachments(all: readonly AttachmentRow[]): readonly AttachmentRow[] {
  const files = all.filter((attachment) => !attachment.inline);
  return files.length > 0 ? files : all;
}

const UNITS = ["KB", "MB", "GB"] as const;

/** "512 B", then KB, MB and GB with one decimal. */
export function formatAttachmentSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(1)} ${UNITS[unit]}`;
}

/** The card's attachments; pressing one opens its preview over the inbox. */
export function AttachmentList({ attachments }: { attachments: readonly AttachmentRow[] }) {
  const theme = useTheme();
  return (
    <ul
      aria-label="Attachments"
      style={{ listStyle: "none", margin: 0, padding: 0, display: "flex", flexWrap: "wrap", gap: 8 }}
    >
      {attachments.map((attachment) => (
        <li key={attachment.id}>
          <button
            type="button"
            onClick={() =>
              useInboxStore
                .getState()
                .openAttachmentPreview(attachment.accountId, attachment.emailId, attachment)
            }
            style={{
              padding: "6px 10px",
              border: `1px solid ${theme.colors.borderSoft}`,
              borderRadius: theme.radius.md,
              background: "transparent",
              cursor: "pointer",
              fontSize: theme.typography.sizes.msgMeta,
              color: theme.colors.text2,
            }}
          >
            <span style={{ color: theme.colors.text, fontWeight: 600 }}>
              {attachment.filename || "attachment"}
            </span>
            {` ${formatAttachmentSize(attachment.size)} · ${attachment.contentType}`}
          </button>
        </li>
      ))}
    </ul>
  );
}
