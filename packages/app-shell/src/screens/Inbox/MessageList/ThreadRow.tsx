import { memo, useMemo } from "react";

import { Icon } from "@corvanta/ui/icons";
import { useTheme } from "@corvanta/ui/theme";

import type { ThreadGroup } from "../../../lib/threadGrouping";
import { getSyncEngine, hasSyncEngine } from "../../../startup/syncEngineRegistry";
import { useInboxStore } from "../../../stores/inboxStore";
import { activate, pressOf, type RowPress } from "./MessageRow";
import { isDragged, useRowState } from "./rowEnvironment";
import { AvatarStack, MessageRowQuickActions, RowBody } from "./rowParts";
import { useHoverDelay, useLongPress, useRowHover } from "./rowHooks";
import {
  buildParticipantsList,
  displaySender,
  formatMessageCount,
  formatRowTimestamp,
  messageRowLabel,
} from "./rowText";
import { ROW_CLASS } from "./rowSheet";

/** Resting this long on a thread row fetches its newest message's body ahead of the click. */
export const HOVER_PREFETCH_DELAY_MS = 150;
/** Avatars in a thread row's stack (the comfortable density of the desktop list). */
const AVATARS_SHOWN = 3;

const store = () => useInboxStore.getState();
const THREAD_ROW_CLASS = `${ROW_CLASS.row} ${ROW_CLASS.message}`;

export interface ThreadRowProps {
  group: ThreadGroup;
  accountId: string;
  selected: boolean;
  onPress(accountId: string, threadId: string, press: RowPress): void;
  onToggleExpand(accountId: string, threadId: string): void;
  openedAt?: Date | null;
}

export const ThreadRow = memo(function ThreadRow({
  group,
  accountId,
  selected,
  onPress,
  onToggleExpand,
  openedAt,
}: ThreadRowProps) {
  const theme = useTheme();
  const latest = group.latest;
  const prefetch = useHoverDelay(HOVER_PREFETCH_DELAY_MS);
  const markHovered = () => store().setHoveredThreadId(group.threadId, accountId);
  const { hovered, hoverProps } = useRowHover(
    (row) => {
      markHovered();
      prefetch.start(row, () => {
        if (hasSyncEngine()) getSyncEngine().prioritizeBody(accountId, latest.id);
      });
    },
    () => {
      prefetch.cancel();
      const state = store();
      if (state.hoveredThreadId === group.threadId && state.hoveredThreadAccountId === accountId)
        state.setHoveredThreadId(null, null);
    },
  );
  const longPress = useLongPress(markHovered);
  const rows = useRowState();
  const dragging = isDragged(rows, accountId, group.emails);
  const people = useMemo(
    () => buildParticipantsList(group.emails.map((email) => email.from)),
    [group.emails],
  );
  const { hour12 } = rows;
  const pinned = group.emails.some((email) => email.pinned);
  const replyLater = group.emails.some((email) => email.replyLater);
  const press = (p: RowPress) => onPress(accountId, group.threadId, p);
  const countText = group.totalCount > 1 ? ` ${formatMessageCount(group.totalCount)}` : "";
  const showActions = hovered && !dragging;
  const pinTarget = [{ accountId, threadId: group.threadId }];
  const labelTime = formatRowTimestamp(group.lastMessageAt, hour12);
  // The line shows the newest message's own time, the same one unless members from other folders differ.
  const shownTime =
    latest.receivedAt.getTime() === group.lastMessageAt.getTime()
      ? labelTime
      : formatRowTimestamp(latest.receivedAt, hour12);
  return (
    <div
      role="option"
      aria-selected={selected}
      aria-expanded={group.totalCount > 1 ? group.isExpanded : undefined}
      aria-label={messageRowLabel({
        unread: group.unreadCount > 0,
        sender: displaySender(latest.from) + countText,
        subject: latest.subject,
        time: labelTime,
      })}
      tabIndex={selected ? 0 : -1}
      className={THREAD_ROW_CLASS}
      data-hovered={hovered || undefined}
      data-dragging={dragging || undefined}
      onClick={(event) => press(pressOf(event))}
      onKeyDown={activate(press)}
      {...hoverProps}
      {...longPress}
    >
      <RowBody
        email={latest}
        time={shownTime}
        hour12={hour12}
        unread={group.unreadCount > 0}
        avatar={<AvatarStack people={people} max={AVATARS_SHOWN} />}
        count={group.totalCount}
        hasAttachments={group.hasAttachments}
        preview={group.preview}
        reserveEnd={showActions}
        openedAt={openedAt}
        marks={
          <>
            {replyLater ? <Icon name="reply" size={13} color={theme.colors.accent} /> : null}
            {pinned ? <Icon name="pin" size={13} color={theme.colors.accent} /> : null}
          </>
        }
        trailing={
          group.totalCount > 1 ? (
            <button
              type="button"
              aria-label={group.isExpanded ? "Collapse thread" : "Expand thread"}
              tabIndex={-1}
              onPointerDown={(event) => event.stopPropagation()}
              onClick={(event) => {
                event.stopPropagation();
                onToggleExpand(accountId, group.threadId);
              }}
              className={ROW_CLASS.expand}
            >
              {group.isExpanded ? "▾" : "▸"}
            </button>
          ) : null
        }
      />
      {showActions ? (
        <MessageRowQuickActions
          pinned={pinned}
          canPin
          onArchive={() => void store().archiveThread(group.threadId, accountId)}
          onTrash={() => void store().trashThread(group.threadId, accountId)}
          onTogglePinned={() =>
            void (pinned ? store().clearPinned(pinTarget) : store().flagPinned(pinTarget))
          }
        />
      ) : null}
    </div>
  );
});
