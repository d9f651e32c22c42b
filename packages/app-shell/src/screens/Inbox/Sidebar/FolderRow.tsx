import { memo, useEffect, useRef } from "react";

import type { Mailbox } from "@corvanta/core/models/mailbox";
import { hexAlpha, useTheme } from "@corvanta/ui/theme";

import { registerFolderRow, unregisterFolderRow } from "../../../lib/folderRowRegistry";
import { useInboxStore } from "../../../stores/inboxStore";
import { FolderIcon } from "./FolderIcon";
import { useRowGeometry } from "./useRowGeometry";

export const FOLDER_INDENT_BASE = 6;
export const FOLDER_INDENT_STEP = 14;
const AUTO_EXPAND_MS = 800;
const PULSE_STEP_MS = 90;

export interface FolderRowProps {
  mailbox: Mailbox;
  selected: boolean;
  depth: number;
  hasChildren: boolean;
  expanded: boolean;
  isDragHover: boolean;
  isDragging: boolean;
  isAnyDrag: boolean;
  isInvalidDropTarget: boolean;
  layoutVersion: number;
  onPress(mailboxId: string, accountId: string): void;
  onToggleExpanded(mailboxId: string): void;
}

/** Pulses the icon once per committed message drop on this folder. */
function useDropPulse(mailbox: Mailbox, ring: string) {
  const icon = useRef<HTMLSpanElement>(null);
  const event = useInboxStore((state) => state.lastEmailDropEvent);
  const seen = useRef<number | null>(null);
  useEffect(() => {
    if (!event || event.outcome !== "commit" || seen.current === event.ts) return;
    if (event.targetMailboxId !== mailbox.id || event.sourceAccountId !== mailbox.accountId) return;
    seen.current = event.ts;
    icon.current?.animate?.(
      [
        { transform: "scale(1)", boxShadow: "0 0 0 0 transparent" },
        { transform: "scale(1.45)", boxShadow: `0 0 0 3px ${ring}` },
        { transform: "scale(1)", boxShadow: "0 0 0 0 transparent" },
      ],
      { duration: PULSE_STEP_MS * 2 },
    );
  }, [event, mailbox.id, mailbox.accountId, ring]);
  return icon;
}

function FolderRowImpl(props: FolderRowProps) {
  const { mailbox, selected, depth, hasChildren, expanded, isDragHover, isDragging, isAnyDrag } = props;
  const theme = useTheme();
  const setHovered = useInboxStore((state) => state.setHoveredMailboxId);
  const pulseIcon = useDropPulse(mailbox, hexAlpha(theme.colors.accent, 0.45));
  const row = useRowGeometry<HTMLDivElement>(
    (box) =>
      registerFolderRow({
        mailboxId: mailbox.id,
        accountId: mailbox.accountId,
        role: mailbox.role,
        top: box.top,
        height: box.height,
        left: box.left,
        width: box.width,
      }),
    () => unregisterFolderRow(mailbox.id, mailbox.accountId),
    props.layoutVersion,
  );

  const { onToggleExpanded } = props;
  useEffect(() => {
    if (!isDragHover || !hasChildren || expanded) return undefined;
    const timer = setTimeout(() => onToggleExpanded(mailbox.id), AUTO_EXPAND_MS);
    return () => clearTimeout(timer);
  }, [isDragHover, hasChildren, expanded, mailbox.id, onToggleExpanded]);

  const target = isDragHover && !props.isInvalidDropTarget;
  const text = target ? theme.colors.onAccent : selected ? theme.colors.accent : theme.colors.text2;
  return (
    <div
      ref={row}
      role="treeitem"
      aria-label={mailbox.name}
      aria-selected={selected}
      aria-expanded={hasChildren ? expanded : undefined}
      aria-invalid={props.isInvalidDropTarget || undefined}
      data-drop-target={target || undefined}
      tabIndex={0}
      onClick={() => props.onPress(mailbox.id, mailbox.accountId)}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          props.onPress(mailbox.id, mailbox.accountId);
        }
      }}
      onMouseEnter={() => {
        if (!isAnyDrag) setHovered(mailbox.id, mailbox.accountId);
      }}
      onMouseLeave={() => {
        if (!isAnyDrag) setHovered(null);
      }}
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[6],
        height: 28,
        paddingLeft: FOLDER_INDENT_BASE + FOLDER_INDENT_STEP * depth,
        paddingRight: theme.spacing[10],
        margin: `0 ${theme.spacing[6]}px`,
        borderRadius: theme.radius.md,
        cursor: "pointer",
        userSelect: "none",
        background: target
          ? theme.colors.accent
          : props.isInvalidDropTarget
            ? hexAlpha(theme.colors.danger, 0.12)
            : selected
              ? theme.colors.selected
              : "transparent",
        color: text,
        opacity: isDragging ? 0.5 : 1,
        transform: target ? "scale(1.02)" : undefined,
        transition: `transform ${theme.motion.durations.fast}ms`,
      }}
    >
      <button
        type="button"
        tabIndex={-1}
        aria-label={expanded ? `Collapse ${mailbox.name}` : `Expand ${mailbox.name}`}
        onClick={(event) => {
          event.stopPropagation();
          onToggleExpanded(mailbox.id);
        }}
        style={{
          visibility: hasChildren ? "visible" : "hidden",
          width: 14,
          border: "none",
          padding: 0,
          background: "transparent",
          color: "inherit",
          cursor: "pointer",
          fontSize: 10,
        }}
      >
        {expanded ? "▾" : "▸"}
      </button>
      <span ref={pulseIcon} style={{ display: "inline-flex", borderRadius: theme.radius.full }}>
        <FolderIcon role={mailbox.role} size={16} color={text} />
      </span>
      <span
        style={{
          flex: 1,
          minWidth: 0,
          overflow: "hidden",
          textOverflow: "ellipsis",
          whiteSpace: "nowrap",
          fontSize: theme.typography.sizes.body,
          fontWeight: selected ? theme.typography.weights.semibold : theme.typography.weights.regular,
        }}
      >
        {mailbox.name}
      </span>
      {mailbox.unreadCount > 0 ? (
        <span
          aria-label={`${mailbox.unreadCount} unread`}
          style={{ fontSize: theme.typography.sizes.caption }}
        >
          {mailbox.unreadCount}
        </span>
      ) : null}
    </div>
  );
}

export const FolderRow = memo(FolderRowImpl);
