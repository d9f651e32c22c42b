import { useRef, useState } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { registerAccountRow, unregisterAccountRow, UNIFIED_INBOX_ORDER_ID } from "../../../lib/accountOrder";
import { useInboxStore } from "../../../stores/inboxStore";
import { unifiedInboxMenuFor } from "../triage/inboxContextMenu";
import { AccountChip } from "./AccountChip";
import { useRowGeometry } from "./useRowGeometry";

export interface UnifiedInboxRowProps {
  label: string;
  unread: number;
  selected: boolean;
  dragging: boolean;
  layoutVersion: number;
  onPress(): void;
}

/** The synthetic row over every included account's inbox, with its options chevron. */
export function UnifiedInboxRow(props: UnifiedInboxRowProps) {
  const theme = useTheme();
  const [hovered, setHovered] = useState(false);
  const [chevronFocused, setChevronFocused] = useState(false);
  const chevron = useRef<HTMLButtonElement>(null);
  const row = useRowGeometry<HTMLDivElement>(
    (box) => registerAccountRow({ accountId: UNIFIED_INBOX_ORDER_ID, top: box.top, height: box.height }),
    () => unregisterAccountRow(UNIFIED_INBOX_ORDER_ID),
    props.layoutVersion,
  );
  const openMenu = () => {
    const box = chevron.current?.getBoundingClientRect();
    const state = useInboxStore.getState();
    state.openContextMenu({ x: box?.left ?? 0, y: box?.bottom ?? 0, items: unifiedInboxMenuFor(state) });
  };
  return (
    <div
      ref={row}
      role="button"
      tabIndex={0}
      aria-label={props.label}
      aria-current={props.selected ? "page" : undefined}
      onClick={props.onPress}
      onKeyDown={(event) => {
        if (event.target === event.currentTarget && (event.key === "Enter" || event.key === " ")) {
          event.preventDefault();
          props.onPress();
        }
      }}
      onMouseEnter={() => {
        setHovered(true);
        useInboxStore.getState().setHoveredAccountId(UNIFIED_INBOX_ORDER_ID);
      }}
      onMouseLeave={() => {
        setHovered(false);
        if (useInboxStore.getState().hoveredAccountId === UNIFIED_INBOX_ORDER_ID)
          useInboxStore.getState().setHoveredAccountId(null);
      }}
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[10],
        margin: `0 ${theme.spacing[6]}px`,
        padding: `${theme.spacing[6]}px ${theme.spacing[10]}px`,
        borderRadius: theme.radius.md,
        cursor: "pointer",
        userSelect: "none",
        background: props.selected ? theme.colors.selected : hovered ? theme.colors.hover : "transparent",
        border: "1px solid transparent",
        opacity: props.dragging ? 0.3 : 1,
      }}
    >
      <AccountChip size={26} radius={8} />
      <span
        style={{
          flex: 1,
          minWidth: 0,
          overflow: "hidden",
          textOverflow: "ellipsis",
          whiteSpace: "nowrap",
          fontSize: theme.typography.sizes.body,
          color: theme.colors.text,
          fontWeight: props.selected ? theme.typography.weights.semibold : theme.typography.weights.medium,
        }}
      >
        {props.label}
      </span>
      <button
        ref={chevron}
        type="button"
        aria-label="Unified Inbox options"
        aria-haspopup="menu"
        onClick={(event) => {
          event.stopPropagation();
          openMenu();
        }}
        onFocus={() => setChevronFocused(true)}
        onBlur={() => setChevronFocused(false)}
        style={{
          opacity: hovered || chevronFocused ? 1 : 0,
          border: "none",
          background: "transparent",
          color: theme.colors.text3,
          cursor: "pointer",
          padding: `0 ${theme.spacing[2]}px`,
        }}
      >
        ▾
      </button>
      {props.unread > 0 ? (
        <span
          aria-label={`${props.unread} unread`}
          style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text2 }}
        >
          {props.unread}
        </span>
      ) : null}
    </div>
  );
}
