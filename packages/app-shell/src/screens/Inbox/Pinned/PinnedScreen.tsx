import { SlideIn } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { useFlaggedThreadsAcrossAccounts } from "../../../hooks/useMailReads";
import { useInboxStore } from "../../../stores/inboxStore";
import { oneLine } from "../FlaggedDock/FlaggedThreadsDock";
import { FullPaneHeader } from "../FlaggedDock/FullPaneHeader";
import { ParticipantAvatars } from "../FlaggedDock/ParticipantAvatars";
import { PileIcon } from "../FlaggedDock/PileIcon";
import {
  participantsForThread,
  senderName,
  subjectOrPlaceholder,
  threadKey,
  type FlaggedRow,
} from "../FlaggedDock/flaggedThreadModel";

type PinnedRow = FlaggedRow & { preview: string };

/** Every pinned thread across the accounts, to open or unpin. */
export function PinnedScreen({ onClose }: { onClose(): void }) {
  const theme = useTheme();
  const { rows, isSuccess } = useFlaggedThreadsAcrossAccounts("pinned");
  const open = (row: PinnedRow) => {
    useInboxStore.getState().selectThread(row.accountId, row.threadId);
    onClose();
  };
  const unpin = (row: PinnedRow) =>
    void useInboxStore.getState().clearPinned([{ accountId: row.accountId, threadId: row.threadId }]);
  return (
    <div
      data-testid="pinned-screen"
      style={{ flex: 1, minWidth: 0, overflowY: "auto", background: theme.colors.bg }}
    >
      <div
        style={{
          maxWidth: 800,
          margin: "0 auto",
          padding: `0 ${theme.spacing[24]}px ${theme.spacing[24]}px`,
        }}
      >
        <FullPaneHeader
          title="Pinned"
          line="Threads you’ve kept handy."
          closeLabel="Close Pinned"
          onClose={onClose}
        />
        {rows.length === 0 ? (
          isSuccess ? (
            <PinnedEmpty />
          ) : null
        ) : (
          <ul
            aria-label="Pinned threads"
            style={{
              listStyle: "none",
              margin: 0,
              padding: 0,
              display: "flex",
              flexDirection: "column",
              gap: theme.spacing[8],
            }}
          >
            {rows.map((row) => (
              <PinnedThreadRow
                key={threadKey(row)}
                row={row}
                onOpen={() => open(row)}
                onUnpin={() => unpin(row)}
              />
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}

function PinnedThreadRow({ row, onOpen, onUnpin }: { row: PinnedRow; onOpen(): void; onUnpin(): void }) {
  const theme = useTheme();
  const subject = subjectOrPlaceholder(row.subject);
  return (
    <li
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[8],
        background: theme.colors.panel,
        border: `1px solid ${theme.colors.borderSoft}`,
        borderRadius: theme.radius.lg,
        paddingRight: theme.spacing[12],
      }}
    >
      <button
        type="button"
        aria-label={`Open thread: ${subject}`}
        onClick={onOpen}
        style={{
          flex: 1,
          minWidth: 0,
          display: "flex",
          alignItems: "center",
          gap: theme.spacing[12],
          padding: theme.spacing[12],
          border: "none",
          background: "transparent",
          textAlign: "left",
          cursor: "pointer",
        }}
      >
        <ParticipantAvatars participants={participantsForThread(row)} max={3} size={24} />
        <span style={{ display: "flex", flexDirection: "column", minWidth: 0, flex: 1, gap: 2 }}>
          <span
            style={{ ...oneLine, fontWeight: theme.typography.weights.semibold, color: theme.colors.text }}
          >
            {senderName(row)}
          </span>
          <span style={{ ...oneLine, fontSize: theme.typography.sizes.msgSubj, color: theme.colors.text2 }}>
            {subject}
          </span>
          <span style={{ ...oneLine, fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text3 }}>
            {row.preview}
          </span>
        </span>
      </button>
      <button
        type="button"
        aria-label="Unpin this thread"
        onClick={onUnpin}
        style={{
          padding: `${theme.spacing[4]}px ${theme.spacing[10]}px`,
          borderRadius: theme.radius.md,
          border: `1px solid ${theme.colors.border}`,
          background: "transparent",
          color: theme.colors.text2,
          fontSize: theme.typography.sizes.msgMeta,
          cursor: "pointer",
        }}
      >
        Unpin
      </button>
    </li>
  );
}

function PinnedEmpty() {
  const theme = useTheme();
  return (
    <SlideIn distance={24} duration={theme.motion.durations.slow}>
      <div
        role="status"
        style={{
          display: "flex",
          flexDirection: "column",
          alignItems: "center",
          gap: theme.spacing[12],
          padding: theme.spacing[48],
        }}
      >
        <PileIcon pile="pinned" color={theme.colors.accent} size={48} />
        <span style={{ color: theme.colors.text3, fontSize: theme.typography.sizes.msgSender }}>
          Nothing pinned yet.
        </span>
      </div>
    </SlideIn>
  );
}
