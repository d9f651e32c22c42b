import { FadeIn } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { formatSentLabel, type SentEntry } from "./focusAndReplyModel";

/** "Re: … → …" for a reply just sent, with its Undo. */
export function SentBanner({ entry, onUndo }: { entry: SentEntry; onUndo(): void }) {
  const theme = useTheme();
  return (
    <FadeIn>
      <div
        role="status"
        style={{
          display: "flex",
          alignItems: "center",
          gap: theme.spacing[10],
          padding: `${theme.spacing[8]}px ${theme.spacing[12]}px`,
          borderRadius: theme.radius.md,
          background: theme.colors.accentSoft,
          color: theme.colors.text,
          fontSize: theme.typography.sizes.body,
        }}
      >
        <span aria-hidden style={{ color: theme.colors.success, fontWeight: theme.typography.weights.bold }}>
          ✓
        </span>
        <span
          style={{ flex: 1, minWidth: 0, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}
        >
          {formatSentLabel(entry)}
        </span>
        <button
          type="button"
          aria-label="Undo this reply"
          onClick={onUndo}
          style={{
            border: "none",
            background: "transparent",
            color: theme.colors.accent,
            fontWeight: theme.typography.weights.semibold,
            fontSize: theme.typography.sizes.body,
            cursor: "pointer",
          }}
        >
          Undo
        </button>
      </div>
    </FadeIn>
  );
}
