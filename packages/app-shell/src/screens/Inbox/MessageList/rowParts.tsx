import type { ReactNode } from "react";

import type { Address } from "@corvanta/core/models/address";
import type { Email } from "@corvanta/core/models/email";
import { Pill } from "@corvanta/ui/components";
import { Icon } from "@corvanta/ui/icons";
import { useTheme } from "@corvanta/ui/theme";

import { ListSenderAvatarCircle } from "../../../components/SenderAvatarCircle";
import { buildLabelDisplay } from "../../../lib/labelUtils";
import {
  displaySender,
  displaySubject,
  formatMessageCount,
  formatRowTimestamp,
  sanitizePreview,
} from "./rowText";
import { useRowAvatarInputs } from "./rowEnvironment";
import { AVATAR_PX, ROW_CLASS } from "./rowSheet";
import { oneLine } from "./rowStyle";
import { isTouchTriageEnabled } from "./swipe/useRowTouchSwipe";

/** The sender's picture, else a circle in their colour with their initials. */
export function SenderAvatar({ sender, size = AVATAR_PX }: { sender: Address; size?: number }) {
  const theme = useTheme();
  return (
    <ListSenderAvatarCircle
      inputs={useRowAvatarInputs()}
      email={sender.email}
      {...(sender.name ? { name: sender.name } : {})}
      size={size}
      ringColor={theme.colors.panel}
    />
  );
}

/** The first `max` people of a thread, overlapping (the sheet sets each one's offset). */
export function AvatarStack({ people, max }: { people: readonly Address[]; max: number }) {
  return (
    <div aria-hidden className={ROW_CLASS.avatars}>
      {people.slice(0, max).map((person) => (
        <SenderAvatar key={`${person.email}|${person.name ?? ""}`} sender={person} />
      ))}
    </div>
  );
}

/**
 * On touch screens a tap on the avatar toggles the row in the multi-selection
 * instead of opening it; elsewhere the avatar is only a picture.
 */
export function TouchSelectAvatar({
  checked,
  showCheck,
  onToggle,
  children,
}: {
  checked: boolean;
  showCheck: boolean;
  onToggle(): void;
  children: ReactNode;
}) {
  const theme = useTheme();
  if (!isTouchTriageEnabled()) return <>{children}</>;
  return (
    <button
      type="button"
      aria-label={checked ? "Deselect message" : "Select message"}
      aria-pressed={checked}
      onClick={(event) => {
        event.stopPropagation();
        onToggle();
      }}
      style={{
        position: "relative",
        border: "none",
        padding: 0,
        background: "transparent",
        cursor: "pointer",
      }}
    >
      {children}
      {showCheck && checked ? (
        <span
          aria-hidden
          style={{
            position: "absolute",
            inset: 0,
            borderRadius: "50%",
            background: theme.colors.accent,
            color: theme.colors.onAccent,
            display: "flex",
            alignItems: "center",
            justifyContent: "center",
            fontWeight: 700,
          }}
        >
          ✓
        </span>
      ) : null}
    </button>
  );
}

/** One category pill and "+N" for the rest. */
export function LabelPills({ labels }: { labels: readonly string[] | null | undefined }) {
  const theme = useTheme();
  if (!labels?.length) return null;
  const { visible, overflow } = buildLabelDisplay(labels, 1);
  if (visible.length === 0) return null;
  const small = { padding: `0 ${theme.spacing[6]}px`, fontSize: theme.typography.sizes.label, flexShrink: 0 };
  return (
    <span style={{ display: "inline-flex", gap: theme.spacing[4], flexShrink: 0 }}>
      {visible.map((label) => (
        <Pill key={label} style={{ ...small, maxWidth: 110, ...oneLine }}>
          {label}
        </Pill>
      ))}
      {overflow > 0 ? <Pill style={small}>{`+${overflow}`}</Pill> : null}
    </span>
  );
}

export interface QuickActionsProps {
  pinned: boolean;
  canPin: boolean;
  onArchive(): void;
  onTrash(): void;
  onTogglePinned(): void;
}

/** Archive, trash and pin on the hovered row; pressing one never presses the row. */
export function MessageRowQuickActions({
  pinned,
  canPin,
  onArchive,
  onTrash,
  onTogglePinned,
}: QuickActionsProps) {
  const theme = useTheme();
  const button = (label: string, icon: "archive" | "trash" | "pin" | "unpin", act: () => void) => (
    <button
      type="button"
      aria-label={label}
      title={label}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={(event) => {
        event.stopPropagation();
        act();
      }}
      style={{
        border: `1px solid ${theme.colors.border}`,
        background: theme.colors.panel,
        color: theme.colors.text2,
        borderRadius: theme.radius.sm,
        width: 26,
        height: 22,
        padding: 0,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        cursor: "pointer",
      }}
    >
      <Icon name={icon} size={14} />
    </button>
  );
  return (
    <div style={{ position: "absolute", right: 36, bottom: 8, display: "flex", gap: 4 }}>
      {button("Archive message", "archive", onArchive)}
      {button("Move message to trash", "trash", onTrash)}
      {canPin
        ? button(pinned ? "Unpin thread" : "Pin thread", pinned ? "unpin" : "pin", onTogglePinned)
        : null}
    </div>
  );
}

export interface RowBodyProps {
  email: Email;
  /** The row's received time as shown, already formatted for its accessible name. */
  time: string;
  /** The clock's 12-hour setting, for the "Opened" line. */
  hour12: boolean;
  unread: boolean;
  avatar: ReactNode;
  count?: number;
  hasAttachments: boolean;
  preview: string;
  /** Keeps the end of the subject and preview clear of the quick actions. */
  reserveEnd: boolean;
  marks?: ReactNode;
  openedAt?: Date | null;
  trailing?: ReactNode;
}

export function RowBody({
  email,
  time,
  hour12,
  unread,
  avatar,
  count,
  hasAttachments,
  preview,
  reserveEnd,
  marks,
  openedAt,
  trailing,
}: RowBodyProps) {
  const theme = useTheme();
  const subject = displaySubject(email.subject);
  const previewText = sanitizePreview(preview);
  return (
    <>
      {avatar}
      <div
        className={ROW_CLASS.text}
        data-unread={unread || undefined}
        data-reserve-end={reserveEnd || undefined}
        data-no-end={trailing ? undefined : true}
      >
        <div className={ROW_CLASS.line}>
          <span className={ROW_CLASS.sender}>
            {displaySender(email.from)}
            {count !== undefined && count > 1 ? ` ${formatMessageCount(count)}` : ""}
          </span>
          {marks}
          {email.isStarred ? <Icon name="star" size={13} color={theme.colors.warning} filled /> : null}
          <span className={ROW_CLASS.meta}>{time}</span>
        </div>
        {email.categories?.length ? (
          <div className={`${ROW_CLASS.line} ${ROW_CLASS.reserve}`}>
            <span className={ROW_CLASS.subject}>{subject}</span>
            <LabelPills labels={email.categories} />
          </div>
        ) : (
          <span className={`${ROW_CLASS.subject} ${ROW_CLASS.reserve}`}>{subject}</span>
        )}
        {openedAt ? (
          <span className={ROW_CLASS.caption}>{`Opened ${formatRowTimestamp(openedAt, hour12)}`}</span>
        ) : null}
        {hasAttachments ? (
          <span className={`${ROW_CLASS.preview} ${ROW_CLASS.reserve}`}>
            <Icon name="paperclip" size={12} />
            <span className={ROW_CLASS.oneLine}>{previewText}</span>
          </span>
        ) : (
          <span className={`${ROW_CLASS.previewText} ${ROW_CLASS.reserve}`}>{previewText}</span>
        )}
      </div>
      {trailing ? <div className={ROW_CLASS.end}>{trailing}</div> : null}
    </>
  );
}
