import { Fragment, useEffect, useRef, type MouseEvent, type ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { parseUnifiedView } from "../../../lib/unifiedViews";
import type { ReadingPanePosition } from "../../../stores/inbox/settingsTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import { useQuickFilterStore } from "../QuickFilterBar/quickFilterStore";
import { COUNT_SEPARATOR, messageCountParts, type MessageListSortDirection } from "./listStates";

const VIEW_TITLES: Partial<Record<string, string>> = {
  "all-inboxes": "Inbox",
  favorites: "Favorites",
  snoozed: "Snoozed",
  drafts: "Drafts",
  archive: "Archive",
  calendar: "Calendar",
};

const PANE_CYCLE: Record<ReadingPanePosition, { next: ReadingPanePosition; label: string; glyph: string }> = {
  right: { next: "bottom", label: "Reading pane: right — switch to bottom", glyph: "◧" },
  bottom: { next: "none", label: "Reading pane: bottom — switch to off", glyph: "⬓" },
  none: { next: "right", label: "Reading pane: off — switch to right", glyph: "▭" },
};

export function useListTitle(mailboxName: string | null): string {
  const focusedId = useInboxStore((s) => s.focusedMailboxId);
  const view = parseUnifiedView(focusedId);
  if (focusedId === null) return "Inbox";
  if (view !== null) return VIEW_TITLES[view] ?? "Inbox";
  return mailboxName ?? "Inbox";
}

function HeaderButton(props: {
  label: string;
  onPress(event: MouseEvent<HTMLButtonElement>): void;
  active?: boolean;
  disabled?: boolean;
  children: ReactNode;
}) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={props.label}
      title={props.label}
      aria-pressed={props.active}
      disabled={props.disabled}
      onClick={props.onPress}
      style={{
        width: 28,
        height: 28,
        borderRadius: theme.radius.sm,
        border: "none",
        cursor: props.disabled ? "default" : "pointer",
        background: props.active ? theme.colors.accentSoft : "transparent",
        color: props.active ? theme.colors.accent : theme.colors.textMuted,
        fontSize: 14,
      }}
    >
      {props.children}
    </button>
  );
}

export interface MessageListHeaderProps {
  title: string;
  allSelected: boolean;
  someSelected: boolean;
  selectedCount: number;
  visibleCount: number;
  unreadCount: number;
  sortDirection: MessageListSortDirection;
  refreshing: boolean;
  onToggleSelectAll(): void;
  onRefresh(): void;
  onToggleSort(): void;
  /** Opens the actions menu under the button's box. */
  onOpenActions?(anchor: { left: number; bottom: number }): void;
}

/** The list's pinned first row: selection, title and counts, and the list's view toggles. */
export function MessageListHeader(props: MessageListHeaderProps) {
  const theme = useTheme();
  const checkbox = useRef<HTMLInputElement>(null);
  const position = useInboxStore((s) => s.readingPanePosition);
  const unreadOnly = useQuickFilterStore((s) => s.filters.unread);
  useEffect(() => {
    if (checkbox.current) checkbox.current.indeterminate = props.someSelected && !props.allSelected;
  }, [props.someSelected, props.allSelected]);
  const pane = PANE_CYCLE[position];
  return (
    <div
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[8],
        padding: `${theme.spacing[10]}px ${theme.spacing[12]}px`,
        borderBottom: `1px solid ${theme.colors.borderSoft}`,
        background: theme.colors.panel,
        flexShrink: 0,
      }}
    >
      <input
        ref={checkbox}
        type="checkbox"
        checked={props.allSelected}
        aria-label={props.allSelected ? "Clear message selection" : "Select all messages"}
        onChange={props.onToggleSelectAll}
      />
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ display: "flex", gap: theme.spacing[8], alignItems: "baseline" }}>
          <h2
            style={{
              margin: 0,
              fontSize: theme.typography.sizes.listTitle,
              color: theme.colors.text,
              overflow: "hidden",
              textOverflow: "ellipsis",
              whiteSpace: "nowrap",
            }}
          >
            {props.title}
          </h2>
          {props.selectedCount > 1 ? (
            <span
              style={{
                color: theme.colors.accent,
                fontSize: theme.typography.sizes.msgMeta,
                whiteSpace: "nowrap",
                flexShrink: 0,
              }}
            >
              {`${props.selectedCount} selected`}
            </span>
          ) : null}
        </div>
        <div
          data-testid="message-count"
          style={{ color: theme.colors.textMuted, fontSize: theme.typography.sizes.caption }}
        >
          {/* A narrow list wraps the line between its parts, never inside one. */}
          {messageCountParts(props.visibleCount, props.unreadCount).map((part, index) => (
            <Fragment key={index}>
              {index > 0 ? COUNT_SEPARATOR : null}
              <span style={{ whiteSpace: "nowrap" }}>{part}</span>
            </Fragment>
          ))}
        </div>
      </div>
      <div style={{ display: "flex", gap: theme.spacing[2], flexShrink: 0 }}>
        <HeaderButton
          label={unreadOnly ? "Showing unread only — show all" : "Show unread only"}
          active={unreadOnly}
          onPress={() => useQuickFilterStore.getState().toggleFilter("unread")}
        >
          ●
        </HeaderButton>
        <HeaderButton
          label={pane.label}
          onPress={() => useInboxStore.getState().setReadingPanePosition(pane.next)}
        >
          {pane.glyph}
        </HeaderButton>
        <HeaderButton
          label="Refresh — check for new mail"
          disabled={props.refreshing}
          onPress={props.onRefresh}
        >
          {props.refreshing ? "…" : "↻"}
        </HeaderButton>
        <HeaderButton
          label={props.sortDirection === "desc" ? "Sort oldest first" : "Sort newest first"}
          onPress={props.onToggleSort}
        >
          {props.sortDirection === "desc" ? "↓" : "↑"}
        </HeaderButton>
        {props.onOpenActions ? (
          <HeaderButton
            label="Message list actions"
            onPress={(event) => {
              const box = event.currentTarget.getBoundingClientRect();
              props.onOpenActions?.({ left: box.left, bottom: box.bottom });
            }}
          >
            ⋯
          </HeaderButton>
        ) : null}
      </div>
    </div>
  );
}
