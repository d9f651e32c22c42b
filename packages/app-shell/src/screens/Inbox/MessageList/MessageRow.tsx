import { memo, type KeyboardEvent, type MouseEvent } from "react";

import type { Email } from "@corvanta/core/models/email";
import { resolveHour12 } from "@corvanta/core/utils/timePrefs";
import { useTheme } from "@corvanta/ui/theme";

import { hasAnyAttachment } from "../../../lib/threadGrouping";
import { useInboxStore } from "../../../stores/inboxStore";
import { MessageRowQuickActions, RowBody, SenderAvatar, TouchSelectAvatar } from "./rowParts";
import { useLongPress, useRowHover } from "./rowHooks";
import { displaySender, formatRowTimestamp, messageRowLabel, sanitizePreview } from "./rowText";
import { CHILD_ROW_HEIGHT, oneLine, ROW_HEIGHT, rowBox, SEPARATOR_HEIGHT } from "./rowStyle";

export interface RowPress {
  ctrl: boolean;
  shift: boolean;
}

export const pressOf = (event: MouseEvent | KeyboardEvent): RowPress => ({
  ctrl: event.ctrlKey || event.metaKey,
  shift: event.shiftKey,
});

export const activate = (handler: (press: RowPress) => void) => (event: KeyboardEvent) => {
  if (event.key !== "Enter" && event.key !== " ") return;
  event.preventDefault();
  handler(pressOf(event));
};

const store = () => useInboxStore.getState();

function markEmailHovered(email: Email): void {
  store().setHoveredEmailId(email.id, email.accountId);
}

function clearEmailHover(email: Email): void {
  const state = store();
  if (state.hoveredEmailId === email.id && state.hoveredEmailAccountId === email.accountId)
    state.setHoveredEmailId(null, null);
}

/** Whether this account's message is among the ones being dragged. */
export const useIsDragged = (accountId: string, ids: readonly string[]): boolean =>
  useInboxStore(
    (state) =>
      state.draggingEmailSourceAccountId === accountId &&
      (state.draggingEmailIds?.some((id) => ids.includes(id)) ?? false),
  );

export interface MessageRowProps {
  email: Email;
  selected: boolean;
  onPress(email: Email, press: RowPress): void;
  /** When the recipient last opened it (Sent folder). */
  openedAt?: Date | null;
}

export const MessageRow = memo(function MessageRow({ email, selected, onPress, openedAt }: MessageRowProps) {
  const theme = useTheme();
  const { hovered, hoverProps } = useRowHover(
    () => markEmailHovered(email),
    () => clearEmailHover(email),
  );
  const longPress = useLongPress(() => markEmailHovered(email));
  const dragging = useIsDragged(email.accountId, [email.id]);
  const multiSelected = useInboxStore((state) => state.selectedEmailIds.length > 1);
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const press = (p: RowPress) => onPress(email, p);
  const threadId = email.threadId;
  const showActions = hovered && !dragging;
  return (
    <div
      role="option"
      aria-selected={selected}
      aria-label={messageRowLabel({
        unread: !email.isRead,
        sender: displaySender(email.from),
        subject: email.subject,
        time: formatRowTimestamp(email.receivedAt, hour12),
      })}
      tabIndex={selected ? 0 : -1}
      data-row-key={email.id}
      style={rowBox(theme, selected, hovered, ROW_HEIGHT, dragging)}
      onClick={(event) => press(pressOf(event))}
      onKeyDown={activate(press)}
      {...hoverProps}
      {...longPress}
    >
      <RowBody
        email={email}
        unread={!email.isRead}
        avatar={
          <TouchSelectAvatar
            checked={selected}
            showCheck={multiSelected}
            onToggle={() => store().toggleSelectionOf(email.id)}
          >
            <SenderAvatar sender={email.from} />
          </TouchSelectAvatar>
        }
        hasAttachments={hasAnyAttachment(email)}
        preview={email.preview}
        reserveEnd={showActions}
        openedAt={openedAt}
      />
      {showActions ? (
        <MessageRowQuickActions
          pinned={email.pinned}
          canPin={threadId !== ""}
          onArchive={() => void store().archiveEmail(email.id, email.accountId)}
          onTrash={() => void store().trashEmail(email.id, email.accountId)}
          onTogglePinned={() => {
            const target = [{ accountId: email.accountId, threadId }];
            void (email.pinned ? store().clearPinned(target) : store().flagPinned(target));
          }}
        />
      ) : null}
    </div>
  );
});

export interface ThreadChildRowProps {
  email: Email;
  threadId: string;
  selected: boolean;
  onPress(accountId: string, threadId: string, emailId: string): void;
}

export const ThreadChildRow = memo(function ThreadChildRow({
  email,
  threadId,
  selected,
  onPress,
}: ThreadChildRowProps) {
  const theme = useTheme();
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const time = formatRowTimestamp(email.receivedAt, hour12);
  const press = () => onPress(email.accountId, threadId, email.id);
  return (
    <div
      role="option"
      aria-selected={selected}
      aria-label={messageRowLabel({
        unread: !email.isRead,
        sender: displaySender(email.from),
        subject: email.subject,
        time,
      })}
      tabIndex={selected ? 0 : -1}
      style={{ ...rowBox(theme, selected, false, CHILD_ROW_HEIGHT), paddingLeft: 52 }}
      onClick={press}
      onKeyDown={activate(press)}
    >
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ display: "flex", gap: 6 }}>
          <span
            style={{ ...oneLine, flex: 1, fontWeight: email.isRead ? 500 : 700, color: theme.colors.text }}
          >
            {displaySender(email.from)}
          </span>
          <span style={{ color: theme.colors.textMuted, fontSize: theme.typography.sizes.msgMeta }}>
            {time}
          </span>
        </div>
        <div style={{ ...oneLine, color: theme.colors.textMuted, fontSize: theme.typography.sizes.msgMeta }}>
          {sanitizePreview(email.preview)}
        </div>
      </div>
    </div>
  );
});

export function PlaceholderRow({
  receivedAt,
  selected,
  onPress,
}: {
  receivedAt: number;
  selected: boolean;
  onPress(): void;
}) {
  const theme = useTheme();
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const time = formatRowTimestamp(new Date(receivedAt), hour12);
  const bar = (width: string) => (
    <div style={{ height: 8, width, borderRadius: 4, background: theme.colors.borderSoft }} />
  );
  return (
    <div
      role="option"
      aria-selected={selected}
      aria-label={`Loading message from ${time}`}
      aria-description="Tap to download this message"
      tabIndex={selected ? 0 : -1}
      style={rowBox(theme, selected, false, ROW_HEIGHT)}
      onClick={onPress}
    >
      <div style={{ flex: 1, display: "flex", flexDirection: "column", gap: 8 }}>
        {bar("40%")}
        {bar("70%")}
        {bar("55%")}
      </div>
      <span style={{ color: theme.colors.textMuted, fontSize: theme.typography.sizes.msgMeta }}>{time}</span>
    </div>
  );
}

export function DateSeparator({ label }: { label: string }) {
  const theme = useTheme();
  return (
    <div
      role="presentation"
      data-separator={label}
      style={{
        boxSizing: "border-box",
        height: SEPARATOR_HEIGHT,
        display: "flex",
        alignItems: "flex-end",
        padding: `0 ${theme.spacing[14]}px ${theme.spacing[4]}px`,
        fontSize: theme.typography.sizes.label,
        fontWeight: 700,
        letterSpacing: 0.8,
        color: theme.colors.textMuted,
        background: theme.colors.panel,
      }}
    >
      {label}
    </div>
  );
}
