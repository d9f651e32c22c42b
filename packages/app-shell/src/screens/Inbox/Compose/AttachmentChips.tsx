import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import { attachmentTint, attachmentTypeLabel, formatAttachmentSize } from "./attachmentChipText";

/** One chip per attached file: name, size and type, with its remove button. */
export function AttachmentChips() {
  const attachments = useInboxStore((state) => state.compose?.draft.attachments ?? []);
  const { colors } = useTheme();
  if (attachments.length === 0) return null;
  const tints = { accent: colors.accent, danger: colors.danger, neutral: colors.text3 };
  return (
    <ul
      aria-label="Attachments"
      style={{ display: "flex", flexWrap: "wrap", gap: 6, listStyle: "none", margin: 0, padding: "6px 12px" }}
    >
      {attachments.map((attachment) => {
        const tint = tints[attachmentTint(attachment.contentType)];
        return (
          <li
            key={attachment.id}
            style={{
              display: "flex",
              alignItems: "center",
              gap: 6,
              maxWidth: 280,
              padding: "3px 4px 3px 8px",
              borderRadius: 6,
              border: `1px solid ${tint}`,
              background: colors.panelAlt,
              color: colors.text,
            }}
          >
            <span style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
              {attachment.name}
            </span>
            <span style={{ color: tint, whiteSpace: "nowrap" }}>
              {`${formatAttachmentSize(attachment.size)} · ${attachmentTypeLabel(attachment.contentType)}`}
            </span>
            <button
              type="button"
              aria-label={`Remove ${attachment.name}`}
              onClick={() => useInboxStore.getState().removeComposeAttachment(attachment.id)}
              style={{ border: "none", background: "transparent", color: colors.text3, cursor: "pointer" }}
            >
              ×
            </button>
          </li>
        );
      })}
    </ul>
  );
}
