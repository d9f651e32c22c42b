import { useState } from "react";

import { Pill } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";
import { resolveHour12 } from "@corvanta/core/utils/timePrefs";

import { ActionMenuRow, ActionMenuSeparator } from "../../../components";
import { SenderAvatarCircle } from "../../../components/SenderAvatarCircle";
import type { SelectedEmail } from "../../../hooks/useSelectedThread";
import type { ReplyMode } from "../../../lib/reply/buildReplyDraft";
import { openReplyCompose, openStoredDraftForEditing } from "../../../lib/reply/openReply";
import { useInboxStore } from "../../../stores/inboxStore";
import { usePdfRendererAhead } from "../AttachmentPreview/usePdfRendererAhead";
import { formatRowTimestamp } from "../MessageList/rowText";
import { AnchoredPopover, anchorOf, type AnchorBox } from "./AnchoredPopover";
import { AttachmentList, visibleAttachments } from "./AttachmentList";
import { SaveSenderButton } from "./SaveSenderButton";
import { MessageCard } from "./MessageCard";
import { senderName } from "./messageFormat";
import { collapsedCardLabel, composeAddress, messageIcons, truncatePreview } from "./threadViewModel";

export type SenderMenuAction = "check-headers" | "view-raw";

export interface ThreadItemProps {
  email: SelectedEmail;
  bodyLoading: boolean;
  mode: "expanded" | "collapsed";
  onExpand: () => void;
  /** Absent for the card that may not collapse (the latest). */
  onCollapse?: () => void;
  folderLabel: string | null;
  isFocused: boolean;
  onSenderMenuAction?: (action: SenderMenuAction, email: SelectedEmail) => void;
  inTrash: boolean;
  canPurge: boolean;
}

const ICON_GLYPHS = { replied: "↩", forwarded: "↪", attachment: "📎", starred: "★" } as const;

/** One message of a conversation, folded to a line or open with its body. */
export function ThreadItem(props: ThreadItemProps) {
  return props.mode === "collapsed" ? <CollapsedItem {...props} /> : <ExpandedItem {...props} />;
}

function hasFileAttachment(email: SelectedEmail): boolean {
  if (email.attachments.length > 0) return email.attachments.some((attachment) => !attachment.inline);
  return (email.attachmentCount ?? 0) > 0;
}

function CollapsedItem({ email, onExpand, isFocused }: ThreadItemProps) {
  const theme = useTheme();
  const { colors, typography } = theme;
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const name = senderName(email.from);
  const date = formatRowTimestamp(new Date(email.sentAt || email.receivedAt), hour12);
  const snippet = truncatePreview(email.preview.trim());
  const icons = messageIcons(email, hasFileAttachment(email));
  const shown = (Object.keys(ICON_GLYPHS) as (keyof typeof ICON_GLYPHS)[]).filter((key) => icons[key]);
  return (
    <button
      type="button"
      data-thread-card={email.id}
      aria-label={collapsedCardLabel({ unread: !email.isRead, sender: name, date, snippet, icons })}
      onClick={onExpand}
      style={{
        display: "flex",
        alignItems: "center",
        gap: 10,
        width: "100%",
        padding: "8px 10px",
        border: `1px solid ${colors.borderSoft}`,
        borderLeft: `2px solid ${isFocused ? colors.accent : "transparent"}`,
        borderRadius: theme.radius.md,
        background: colors.panel,
        color: colors.text,
        cursor: "pointer",
        textAlign: "left",
      }}
    >
      <CardAvatar from={email.from} size={28} />
      <span
        style={{
          flex: 1,
          minWidth: 0,
          overflow: "hidden",
          textOverflow: "ellipsis",
          whiteSpace: "nowrap",
          fontSize: typography.sizes.msgMeta,
        }}
      >
        <span style={{ fontWeight: email.isRead ? 500 : 700 }}>{name}</span>
        <span style={{ color: colors.text3, whiteSpace: "pre" }}>{"  "}</span>
        <span style={{ color: colors.text2 }}>{snippet}</span>
      </span>
      {shown.length > 0 && (
        <span aria-hidden="true" style={{ color: colors.text3, fontSize: typography.sizes.caption }}>
          {shown.map((key) => ICON_GLYPHS[key]).join(" ")}
        </span>
      )}
      <span style={{ color: colors.text3, fontSize: typography.sizes.caption, flexShrink: 0 }}>{date}</span>
    </button>
  );
}

function ExpandedItem(props: ThreadItemProps) {
  const { email, bodyLoading, onCollapse, folderLabel, isFocused, onSenderMenuAction } = props;
  const theme = useTheme();
  const attachments = visibleAttachments(email.attachments);
  usePdfRendererAhead(attachments.map((attachment) => attachment.contentType));
  // Only the card that stays open carries the sender menu.
  const senderMenu = !onCollapse && onSenderMenuAction ? onSenderMenuAction : undefined;
  return (
    <div
      data-thread-card={email.id}
      style={{
        borderLeft: `2px solid ${isFocused ? theme.colors.accent : "transparent"}`,
        paddingLeft: 10,
      }}
    >
      <MessageCard
        email={email}
        loading={bodyLoading}
        avatar={<SenderAvatar email={email} onAction={senderMenu} />}
        {...(onCollapse ? { onHeaderPress: onCollapse } : {})}
        headerActions={
          <>
            {folderLabel && <Pill>{folderLabel}</Pill>}
            <MessageActionsButton {...props} />
          </>
        }
      >
        {attachments.length > 0 && <AttachmentList attachments={attachments} />}
        <CardFooter email={email} />
      </MessageCard>
    </div>
  );
}

const FOOTER_ACTIONS: readonly { label: string; mode: ReplyMode }[] = [
  { label: "Reply", mode: "reply" },
  { label: "Reply all", mode: "replyAll" },
  { label: "Forward", mode: "forward" },
];

/** Answers the message from its own account; failures show the reading pane's toasts. */
const answer = (email: SelectedEmail, mode: ReplyMode) =>
  void openReplyCompose(email.id, email.accountId, mode, "[thread-item]");

/** "Edit Draft" under a draft, else the three ways to answer it. */
function CardFooter({ email }: { email: SelectedEmail }) {
  const theme = useTheme();
  const actions = email.isDraft
    ? [{ label: "Edit Draft", run: () => void openStoredDraftForEditing(email.id, email.accountId) }]
    : FOOTER_ACTIONS.map(({ label, mode }) => ({ label, run: () => answer(email, mode) }));
  return (
    <div style={{ display: "flex", gap: 8 }}>
      {actions.map(({ label, run }) => (
        <button
          key={label}
          type="button"
          onClick={run}
          style={{
            padding: "6px 12px",
            borderRadius: theme.radius.md,
            border: `1px solid ${theme.colors.borderSoft}`,
            background: "transparent",
            color: theme.colors.text,
            cursor: "pointer",
            fontSize: theme.typography.sizes.msgMeta,
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

function MessageActionsButton({ email, inTrash, canPurge, onSenderMenuAction }: ThreadItemProps) {
  const theme = useTheme();
  const [anchor, setAnchor] = useState<AnchorBox | null>(null);
  const close = () => setAnchor(null);
  const run = (action: () => void) => () => {
    close();
    action();
  };
  const store = useInboxStore.getState;
  const deleteRow = email.isDraft
    ? { label: "Delete draft", action: () => deleteDraft(email) }
    : inTrash && canPurge
      ? {
          label: "Permanently delete",
          action: () => void store().permanentlyDeleteEmail(email.id, email.accountId),
        }
      : { label: "Delete", action: () => void store().trashEmail(email.id, email.accountId) };
  return (
    <>
      <button
        type="button"
        aria-label="Message actions"
        aria-haspopup="menu"
        aria-expanded={anchor !== null}
        onClick={(event) => setAnchor(anchorOf(event.currentTarget))}
        style={{
          border: "none",
          background: "transparent",
          color: theme.colors.text2,
          cursor: "pointer",
          fontSize: theme.typography.sizes.body,
          padding: "2px 6px",
        }}
      >
        ⋯
      </button>
      {anchor && (
        <AnchoredPopover anchor={anchor} width={220} role="menu" label="Message actions" onClose={close}>
          <ActionMenuRow label="Reply" onPress={run(() => answer(email, "reply"))} />
          <ActionMenuRow label="Reply to all" onPress={run(() => answer(email, "replyAll"))} />
          <ActionMenuRow label="Forward" onPress={run(() => answer(email, "forward"))} />
          <ActionMenuSeparator />
          <ActionMenuRow label={deleteRow.label} destructive onPress={run(deleteRow.action)} />
          {onSenderMenuAction && (
            <>
              <ActionMenuSeparator />
              <ActionMenuRow
                label="Check headers"
                onPress={run(() => onSenderMenuAction("check-headers", email))}
              />
              <ActionMenuRow
                label="View full raw message"
                onPress={run(() => onSenderMenuAction("view-raw", email))}
              />
            </>
          )}
        </AnchoredPopover>
      )}
    </>
  );
}

function deleteDraft(email: SelectedEmail): void {
  const state = useInboxStore.getState();
  void state.trashEmail(email.id, email.accountId).then(() => state.pushToast({ message: "Draft deleted" }));
}

/** A card's sender picture, else their letters, at the card's size. */
function CardAvatar({ from, size }: { from: SelectedEmail["from"]; size: number }) {
  return (
    <SenderAvatarCircle
      email={from.address}
      {...(from.displayName ? { name: from.displayName } : {})}
      size={size}
      letterScale={0.38}
    />
  );
}

/** The avatar; on the card that stays open it opens the sender menu. */
function SenderAvatar({
  email,
  onAction,
}: {
  email: SelectedEmail;
  onAction: ((action: SenderMenuAction, email: SelectedEmail) => void) | undefined;
}) {
  const [anchor, setAnchor] = useState<AnchorBox | null>(null);
  const [hovered, setHovered] = useState(false);
  const close = () => setAnchor(null);
  const run = (action: () => void) => () => {
    close();
    action();
  };
  const name = senderName(email.from);
  return (
    <span
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      style={{ position: "relative", display: "inline-flex", flexShrink: 0 }}
    >
      {onAction ? (
        <button
          type="button"
          aria-label={`Sender menu for ${name}`}
          aria-haspopup="menu"
          onClick={(event) => {
            event.stopPropagation();
            setAnchor(anchorOf(event.currentTarget));
          }}
          style={{
            border: "none",
            padding: 0,
            background: "transparent",
            cursor: "pointer",
            borderRadius: 18,
          }}
        >
          <CardAvatar from={email.from} size={36} />
        </button>
      ) : (
        <CardAvatar from={email.from} size={36} />
      )}
      <SaveSenderButton
        receivingAccountId={email.accountId}
        from={{ email: email.from.address, displayName: email.from.displayName }}
        isHoverActive={hovered}
      />
      {anchor && onAction && (
        <AnchoredPopover
          anchor={{ ...anchor, right: anchor.left + 240 }}
          width={240}
          role="menu"
          label="Sender"
          onClose={close}
        >
          <ActionMenuRow
            label={`Compose email to ${name}`}
            onPress={run(() => useInboxStore.getState().openCompose({ to: composeAddress(email.from) }))}
          />
          <ActionMenuSeparator />
          <ActionMenuRow label="Check headers" onPress={run(() => onAction("check-headers", email))} />
          <ActionMenuRow label="View full raw message" onPress={run(() => onAction("view-raw", email))} />
        </AnchoredPopover>
      )}
    </span>
  );
}
