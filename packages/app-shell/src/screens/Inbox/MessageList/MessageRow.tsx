import { memo, type KeyboardEvent, type MouseEvent } from "react";

import type { Email } from "@corvanta/core/models/email";

import { hasAnyAttachment } from "../../../lib/threadGrouping";
import { useInboxStore } from "../../../stores/inboxStore";
import { MessageRowQuickActions, RowBody, SenderAvatar, TouchSelectAvatar } from "./rowParts";
import { isDragged, useRowState } from "./rowEnvironment";
import { useLongPress, useRowHover } from "./rowHooks";
import { displaySender, formatRowTimestamp, messageRowLabel, sanitizePreview } from "./rowText";
import { ROW_CLASS } from "./rowSheet";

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

const MESSAGE_ROW_CLASS = `${ROW_CLASS.row} ${ROW_CLASS.message}`;
const CHILD_ROW_CLASS = `${ROW_CLASS.row} ${ROW_CLASS.child}`;
const PLACEHOLDER_ROW_CLASS = `${ROW_CLASS.row} ${ROW_CLASS.placeholder}`;
/** The skeleton lines' widths. */
const PLACEHOLDER_BARS = ["40%", "70%", "55%"] as const;

function markEmailHovered(email: Email): void {
  store().setHoveredEmailId(email.id, email.accountId);
}

function clearEmailHover(email: Email): void {
  const state = store();
  if (state.hoveredEmailId === email.id && state.hoveredEmailAccountId === email.accountId)
    state.setHoveredEmailId(null, null);
}

export interface MessageRowProps {
  email: Email;
  selected: boolean;
  onPress(email: Email, press: RowPress): void;
  /** When the recipient last opened it (Sent folder). */
  openedAt?: Date | null;
}

export const MessageRow = memo(function MessageRow({ email, selected, onPress, openedAt }: MessageRowProps) {
  const { hovered, hoverProps } = useRowHover(
    () => markEmailHovered(email),
    () => clearEmailHover(email),
  );
  const longPress = useLongPress(() => markEmailHovered(email));
  const rows = useRowState();
  const { hour12 } = rows;
  const dragging = isDragged(rows, email.accountId, [email]);
  const press = (p: RowPress) => onPress(email, p);
  const threadId = email.threadId;
  const showActions = hovered && !dragging;
  const time = formatRowTimestamp(email.receivedAt, hour12);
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
      data-row-key={email.id}
      className={MESSAGE_ROW_CLASS}
      data-hovered={hovered || undefined}
      data-dragging={dragging || undefined}
      onClick={(event) => press(pressOf(event))}
      onKeyDown={activate(press)}
      {...hoverProps}
      {...longPress}
    >
      <RowBody
        email={email}
        time={time}
        hour12={hour12}
        unread={!email.isRead}
        avatar={
          <TouchSelectAvatar
            checked={selected}
            showCheck={rows.multiSelected}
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
  const { hour12 } = useRowState();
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
      className={CHILD_ROW_CLASS}
      onClick={press}
      onKeyDown={activate(press)}
    >
      <div className={ROW_CLASS.childText} data-unread={!email.isRead || undefined}>
        <div className={ROW_CLASS.line}>
          <span className={ROW_CLASS.childSender}>{displaySender(email.from)}</span>
          <span className={ROW_CLASS.meta}>{time}</span>
        </div>
        <div className={ROW_CLASS.childPreview}>{sanitizePreview(email.preview)}</div>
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
  const { hour12 } = useRowState();
  const time = formatRowTimestamp(new Date(receivedAt), hour12);
  return (
    <div
      role="option"
      aria-selected={selected}
      aria-label={`Loading message from ${time}`}
      aria-description="Tap to download this message"
      tabIndex={selected ? 0 : -1}
      className={PLACEHOLDER_ROW_CLASS}
      onClick={onPress}
    >
      <div className={ROW_CLASS.bars}>
        {PLACEHOLDER_BARS.map((width) => (
          <div key={width} className={ROW_CLASS.bar} style={{ width }} />
        ))}
      </div>
      <span className={ROW_CLASS.meta}>{time}</span>
    </div>
  );
}

export function DateSeparator({ label }: { label: string }) {
  return (
    <div role="presentation" data-separator={label} className={ROW_CLASS.separator}>
      {label}
    </div>
  );
}
