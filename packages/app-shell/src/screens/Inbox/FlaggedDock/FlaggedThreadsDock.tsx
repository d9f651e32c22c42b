import { SlideIn } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { ParticipantAvatars } from "./ParticipantAvatars";
import { PileIcon, type Pile } from "./PileIcon";
import {
  moreLabel,
  participantsForThread,
  PREVIEWS_DESKTOP,
  senderName,
  shouldRenderDock,
  subjectOrPlaceholder,
  threadKey,
  type FlaggedRow,
} from "./flaggedThreadModel";

export interface FlaggedThreadsDockProps {
  replyLaterThreads: readonly FlaggedRow[];
  pinnedThreads: readonly FlaggedRow[];
  /** Every thread of each pile, when the lists above hold only a first page of them. */
  replyLaterTotal?: number;
  pinnedTotal?: number;
  onOpenFocusAndReply(): void;
  onOpenPinned(): void;
  onOpenThread(accountId: string, threadId: string): void;
}

/** The Reply Later and Pinned piles in the bottom-left corner, while either holds a thread. */
export function FlaggedThreadsDock(props: FlaggedThreadsDockProps) {
  const theme = useTheme();
  if (!shouldRenderDock(props.replyLaterThreads, props.pinnedThreads)) return null;
  return (
    <div
      data-testid="flagged-threads-dock"
      style={{
        position: "absolute",
        left: theme.spacing[12],
        bottom: theme.spacing[12],
        display: "flex",
        alignItems: "flex-end",
        gap: theme.spacing[10],
      }}
    >
      {props.replyLaterThreads.length > 0 ? (
        <DockCard
          pile="replyLater"
          rows={props.replyLaterThreads}
          total={props.replyLaterTotal}
          footer="Go to Focus & Reply…"
          onFooter={props.onOpenFocusAndReply}
          onOpenThread={props.onOpenThread}
        />
      ) : null}
      {props.pinnedThreads.length > 0 ? (
        <DockCard
          pile="pinned"
          rows={props.pinnedThreads}
          total={props.pinnedTotal}
          footer="View Pinned…"
          onFooter={props.onOpenPinned}
          onOpenThread={props.onOpenThread}
        />
      ) : null}
    </div>
  );
}

const TITLES: Record<Pile, string> = { replyLater: "Reply Later", pinned: "Pinned" };

function DockCard({
  pile,
  rows,
  total,
  footer,
  onFooter,
  onOpenThread,
}: {
  pile: Pile;
  rows: readonly FlaggedRow[];
  total: number | undefined;
  footer: string;
  onFooter(): void;
  onOpenThread(accountId: string, threadId: string): void;
}) {
  const theme = useTheme();
  // The count and the list are two reads; until both agree the longer one holds.
  const more = moreLabel(Math.max(total ?? 0, rows.length));
  return (
    <SlideIn style={{ pointerEvents: "auto" }}>
      <section
        aria-label={TITLES[pile]}
        style={{
          width: 260,
          background: theme.colors.panel,
          border: `1px solid ${theme.colors.border}`,
          borderRadius: theme.radius.lg,
          boxShadow: `0 6px 24px ${theme.appearance === "dark" ? "rgba(0,0,0,0.45)" : "rgba(0,0,0,0.12)"}`,
          overflow: "hidden",
        }}
      >
        <header
          style={{
            display: "flex",
            alignItems: "center",
            gap: theme.spacing[6],
            padding: `${theme.spacing[10]}px ${theme.spacing[12]}px ${theme.spacing[6]}px`,
          }}
        >
          <PileIcon pile={pile} color={theme.colors.accent} />
          <span style={{ flex: 1, fontWeight: theme.typography.weights.bold, color: theme.colors.text }}>
            {TITLES[pile]}
          </span>
          {more ? (
            <span style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text3 }}>
              {more}
            </span>
          ) : null}
        </header>
        {rows.slice(0, PREVIEWS_DESKTOP).map((row) => (
          <DockPreview
            key={threadKey(row)}
            row={row}
            onOpen={() => onOpenThread(row.accountId, row.threadId)}
          />
        ))}
        <button
          type="button"
          onClick={onFooter}
          style={{
            display: "block",
            width: "100%",
            textAlign: "left",
            padding: `${theme.spacing[8]}px ${theme.spacing[12]}px`,
            border: "none",
            borderTop: `1px solid ${theme.colors.borderSoft}`,
            background: "transparent",
            color: theme.colors.accent,
            fontSize: theme.typography.sizes.msgMeta,
            fontWeight: theme.typography.weights.semibold,
            cursor: "pointer",
          }}
        >
          {footer}
        </button>
      </section>
    </SlideIn>
  );
}

function DockPreview({ row, onOpen }: { row: FlaggedRow; onOpen(): void }) {
  const theme = useTheme();
  const subject = subjectOrPlaceholder(row.subject);
  const sender = senderName(row);
  return (
    <button
      type="button"
      aria-label={`Open thread: ${subject}, from ${sender}`}
      onClick={onOpen}
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[8],
        width: "100%",
        padding: `${theme.spacing[6]}px ${theme.spacing[12]}px`,
        border: "none",
        background: "transparent",
        textAlign: "left",
        cursor: "pointer",
      }}
    >
      <ParticipantAvatars participants={participantsForThread(row)} max={3} size={22} />
      <span style={{ display: "flex", flexDirection: "column", minWidth: 0, flex: 1 }}>
        <span
          style={{
            ...oneLine,
            fontSize: theme.typography.sizes.msgMeta,
            fontWeight: theme.typography.weights.semibold,
            color: theme.colors.text,
          }}
        >
          {sender}
        </span>
        <span style={{ ...oneLine, fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text3 }}>
          {subject}
        </span>
      </span>
    </button>
  );
}

export const oneLine = { overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" } as const;
