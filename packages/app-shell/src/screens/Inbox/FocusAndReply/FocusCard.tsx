import type { EmailRow } from "@corvanta/core/models/emailRow";
import { useTheme } from "@corvanta/ui/theme";

import { InlineSpartanComposer } from "../Compose/InlineSpartanComposer";
import { oneLine } from "../FlaggedDock/FlaggedThreadsDock";
import { ParticipantAvatars } from "../FlaggedDock/ParticipantAvatars";
import { participantsForThread, senderName, subjectOrPlaceholder } from "../FlaggedDock/flaggedThreadModel";

/** Each card's fixed height, so the list can draw only the cards on screen. */
export const FOCUS_CARD_HEIGHT = 220;
export const FOCUS_CARD_GAP = 12;

export interface FocusCardProps {
  row: EmailRow;
  text: string;
  error: string | null;
  onChangeText(text: string): void;
  onSend(text: string): Promise<boolean>;
  onPromote(text: string): void;
}

/** One thread to answer: who is on it, what it says, and a reply field. */
export function FocusCard({ row, text, error, onChangeText, onSend, onPromote }: FocusCardProps) {
  const theme = useTheme();
  const subject = subjectOrPlaceholder(row.subject);
  const sender = senderName(row);
  return (
    <article
      aria-label={`Reply to ${sender}: ${subject}`}
      style={{
        height: FOCUS_CARD_HEIGHT,
        boxSizing: "border-box",
        display: "flex",
        flexDirection: "column",
        background: theme.colors.panel,
        border: `1px solid ${theme.colors.border}`,
        borderRadius: theme.radius.lg,
        overflow: "hidden",
      }}
    >
      <div
        style={{
          display: "flex",
          gap: theme.spacing[12],
          padding: `${theme.spacing[14]}px ${theme.spacing[14]}px 0`,
        }}
      >
        <ParticipantAvatars participants={participantsForThread(row)} max={3} size={24} />
        <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", gap: 2 }}>
          <span
            style={{ ...oneLine, fontWeight: theme.typography.weights.semibold, color: theme.colors.text }}
          >
            {sender}
          </span>
          <span style={{ ...oneLine, fontSize: theme.typography.sizes.msgSubj, color: theme.colors.text2 }}>
            {subject}
          </span>
          <span
            style={{
              fontSize: theme.typography.sizes.msgMeta,
              color: theme.colors.text3,
              display: "-webkit-box",
              WebkitLineClamp: 2,
              WebkitBoxOrient: "vertical",
              overflow: "hidden",
              overflowWrap: "anywhere",
            }}
          >
            {row.preview.trim() || "(no preview available)"}
          </span>
        </div>
      </div>
      <div style={{ marginTop: "auto" }}>
        <InlineSpartanComposer
          value={text}
          onChange={onChangeText}
          error={error}
          onSend={onSend}
          onPromoteToFullCompose={onPromote}
        />
      </div>
    </article>
  );
}
