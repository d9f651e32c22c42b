import { memo, useState, type KeyboardEvent, type MouseEvent } from "react";

import type { Email } from "@corvanta/core/models/email";
import { resolveHour12 } from "@corvanta/core/utils/timePrefs";
import { useTheme } from "@corvanta/ui/theme";

import type { ThreadGroup } from "../../../lib/threadGrouping";
import { hasAnyAttachment } from "../../../lib/threadGrouping";
import { useInboxStore } from "../../../stores/inboxStore";
import {
  displaySender,
  displaySubject,
  formatMessageCount,
  formatRowTimestamp,
  messageRowLabel,
  sanitizePreview,
  senderColorIndex,
  senderInitials,
} from "./rowText";
import { avatarColor, CHILD_ROW_HEIGHT, oneLine, ROW_HEIGHT, rowBox, SEPARATOR_HEIGHT } from "./rowStyle";

export interface RowPress {
  ctrl: boolean;
  shift: boolean;
}

const pressOf = (event: MouseEvent | KeyboardEvent): RowPress => ({
  ctrl: event.ctrlKey || event.metaKey,
  shift: event.shiftKey,
});

function Avatar({ email }: { email: Email }) {
  return (
    <div
      aria-hidden
      style={{
        width: 30,
        height: 30,
        borderRadius: 15,
        flexShrink: 0,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        fontSize: 12,
        fontWeight: 700,
        color: "#fff",
        background: avatarColor(senderColorIndex(email.from.email)),
      }}
    >
      {senderInitials(email.from)}
    </div>
  );
}

interface QuickActionsProps {
  pinned: boolean;
  canPin: boolean;
  onArchive(): void;
  onTrash(): void;
  onTogglePinned(): void;
}

function QuickActions({ pinned, canPin, onArchive, onTrash, onTogglePinned }: QuickActionsProps) {
  const theme = useTheme();
  const button = (label: string, glyph: string, act: () => void) => (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={(event) => {
        event.stopPropagation();
        act();
      }}
      style={{
        border: `1px solid ${theme.colors.border}`,
        background: theme.colors.panel,
        color: theme.colors.text,
        borderRadius: theme.radius.sm,
        width: 26,
        height: 22,
        cursor: "pointer",
        fontSize: 12,
      }}
    >
      {glyph}
    </button>
  );
  return (
    <div style={{ position: "absolute", right: 36, bottom: 8, display: "flex", gap: 4 }}>
      {button("Archive message", "⤓", onArchive)}
      {button("Move message to trash", "🗑", onTrash)}
      {canPin ? button(pinned ? "Unpin thread" : "Pin thread", "📌", onTogglePinned) : null}
    </div>
  );
}

interface RowBodyProps {
  email: Email;
  unread: boolean;
  count?: number;
  hasAttachments: boolean;
  preview: string;
  trailing?: React.ReactNode;
}

function RowBody({ email, unread, count, hasAttachments, preview, trailing }: RowBodyProps) {
  const theme = useTheme();
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const weight = unread ? 700 : 500;
  const ink = unread ? theme.colors.text : theme.colors.textRead;
  return (
    <>
      <Avatar email={email} />
      <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column", gap: 2 }}>
        <div style={{ display: "flex", gap: theme.spacing[6], alignItems: "baseline" }}>
          <span
            style={{
              ...oneLine,
              flex: 1,
              fontWeight: weight,
              color: ink,
              fontSize: theme.typography.sizes.msgSender,
            }}
          >
            {displaySender(email.from)}
            {count !== undefined && count > 1 ? ` ${formatMessageCount(count)}` : ""}
          </span>
          {email.isStarred ? <span aria-hidden>★</span> : null}
          <span
            style={{ color: theme.colors.textMuted, fontSize: theme.typography.sizes.msgMeta, flexShrink: 0 }}
          >
            {formatRowTimestamp(email.receivedAt, hour12)}
          </span>
        </div>
        <span
          style={{ ...oneLine, fontWeight: weight, color: ink, fontSize: theme.typography.sizes.msgSubj }}
        >
          {displaySubject(email.subject)}
        </span>
        <span style={{ ...oneLine, color: theme.colors.textMuted, fontSize: theme.typography.sizes.msgMeta }}>
          {hasAttachments ? "📎 " : ""}
          {sanitizePreview(preview)}
        </span>
      </div>
      <div style={{ width: 18, flexShrink: 0, display: "flex", justifyContent: "center" }}>{trailing}</div>
    </>
  );
}

function useHover(onEnter: () => void, onLeave: () => void) {
  const [hovered, setHovered] = useState(false);
  return {
    hovered,
    hoverProps: {
      onPointerEnter: () => {
        setHovered(true);
        onEnter();
      },
      onPointerLeave: () => {
        setHovered(false);
        onLeave();
      },
    },
  };
}

const activate = (handler: (press: RowPress) => void) => (event: KeyboardEvent) => {
  if (event.key !== "Enter" && event.key !== " ") return;
  event.preventDefault();
  handler(pressOf(event));
};

export interface MessageRowProps {
  email: Email;
  selected: boolean;
  onPress(email: Email, press: RowPress): void;
}

export const MessageRow = memo(function MessageRow({ email, selected, onPress }: MessageRowProps) {
  const theme = useTheme();
  const { hovered, hoverProps } = useHover(
    () => useInboxStore.getState().setHoveredEmailId(email.id, email.accountId),
    () => {
      const state = useInboxStore.getState();
      if (state.hoveredEmailId === email.id && state.hoveredEmailAccountId === email.accountId)
        state.setHoveredEmailId(null, null);
    },
  );
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const press = (p: RowPress) => onPress(email, p);
  const threadId = email.threadId;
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
      style={rowBox(theme, selected, hovered, ROW_HEIGHT)}
      onClick={(event) => press(pressOf(event))}
      onKeyDown={activate(press)}
      {...hoverProps}
    >
      <RowBody
        email={email}
        unread={!email.isRead}
        hasAttachments={hasAnyAttachment(email)}
        preview={email.preview}
      />
      {hovered ? (
        <QuickActions
          pinned={email.pinned}
          canPin={threadId !== ""}
          onArchive={() => void useInboxStore.getState().archiveEmail(email.id, email.accountId)}
          onTrash={() => void useInboxStore.getState().trashEmail(email.id, email.accountId)}
          onTogglePinned={() => {
            const target = [{ accountId: email.accountId, threadId }];
            const state = useInboxStore.getState();
            void (email.pinned ? state.clearPinned(target) : state.flagPinned(target));
          }}
        />
      ) : null}
    </div>
  );
});

export interface ThreadRowProps {
  group: ThreadGroup;
  accountId: string;
  selected: boolean;
  onPress(accountId: string, threadId: string, press: RowPress): void;
  onToggleExpand(accountId: string, threadId: string): void;
}

export const ThreadRow = memo(function ThreadRow({
  group,
  accountId,
  selected,
  onPress,
  onToggleExpand,
}: ThreadRowProps) {
  const theme = useTheme();
  const { hovered, hoverProps } = useHover(
    () => useInboxStore.getState().setHoveredThreadId(group.threadId, accountId),
    () => {
      const state = useInboxStore.getState();
      if (state.hoveredThreadId === group.threadId && state.hoveredThreadAccountId === accountId)
        state.setHoveredThreadId(null, null);
    },
  );
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const latest = group.latest;
  const pinned = group.emails.some((email) => email.pinned);
  const press = (p: RowPress) => onPress(accountId, group.threadId, p);
  const countText = group.totalCount > 1 ? ` ${formatMessageCount(group.totalCount)}` : "";
  return (
    <div
      role="option"
      aria-selected={selected}
      aria-expanded={group.totalCount > 1 ? group.isExpanded : undefined}
      aria-label={messageRowLabel({
        unread: group.unreadCount > 0,
        sender: displaySender(latest.from) + countText,
        subject: latest.subject,
        time: formatRowTimestamp(group.lastMessageAt, hour12),
      })}
      tabIndex={selected ? 0 : -1}
      style={rowBox(theme, selected, hovered, ROW_HEIGHT)}
      onClick={(event) => press(pressOf(event))}
      onKeyDown={activate(press)}
      {...hoverProps}
    >
      <RowBody
        email={latest}
        unread={group.unreadCount > 0}
        count={group.totalCount}
        hasAttachments={group.hasAttachments}
        preview={group.preview}
        trailing={
          group.totalCount > 1 ? (
            <button
              type="button"
              aria-label={group.isExpanded ? "Collapse thread" : "Expand thread"}
              tabIndex={-1}
              onClick={(event) => {
                event.stopPropagation();
                onToggleExpand(accountId, group.threadId);
              }}
              style={{
                border: "none",
                background: "transparent",
                color: theme.colors.textMuted,
                cursor: "pointer",
              }}
            >
              {group.isExpanded ? "▾" : "▸"}
            </button>
          ) : null
        }
      />
      {hovered ? (
        <QuickActions
          pinned={pinned}
          canPin
          onArchive={() => void useInboxStore.getState().archiveThread(group.threadId, accountId)}
          onTrash={() => void useInboxStore.getState().trashThread(group.threadId, accountId)}
          onTogglePinned={() => {
            const target = [{ accountId, threadId: group.threadId }];
            const state = useInboxStore.getState();
            void (pinned ? state.clearPinned(target) : state.flagPinned(target));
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
