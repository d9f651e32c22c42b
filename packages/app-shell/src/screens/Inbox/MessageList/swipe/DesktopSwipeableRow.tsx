import type { ReactNode } from "react";

import { Icon, type IconName } from "@corvanta/ui/icons";
import { useTheme } from "@corvanta/ui/theme";

import type { SwipeAction } from "../../../../stores/inbox/settingsTypes";
import { ACTION_LABEL, actionColor } from "./swipeActions";
import { swipeRowNativeId, type RowTouchTarget } from "./swipeRowId";
import type { SwipeSide } from "./useMessageListSwipe";
import { SWIPE_SPRING_MS } from "./useMessageListSwipe";
import { useRowTouchSwipe } from "./useRowTouchSwipe";

export const SWIPE_ICON_SIZE = 22;

const GLYPH: Readonly<Record<Exclude<SwipeAction, "none">, IconName>> = {
  archive: "archive",
  trash: "trash",
  snooze: "snooze",
  star: "star",
  read: "read",
  unread: "unread",
  pin: "pin",
  junk: "junk",
  move: "folder",
  reply: "reply",
};

/** The glyph of a swipe action; nothing for "none". */
export function ActionGlyph({ action, color }: { action: SwipeAction; color: string }) {
  if (action === "none") return null;
  return <Icon name={GLYPH[action]} size={SWIPE_ICON_SIZE} color={color} />;
}

export interface DesktopSwipeableRowProps {
  target: RowTouchTarget;
  active: boolean;
  swipeX: number;
  side: SwipeSide;
  action: SwipeAction;
  springing: boolean;
  children: ReactNode;
}

/**
 * Carries the row's element id (what the swipe sources hit-test) and, for the
 * row being swiped, slides it over a panel showing the action it would run.
 * The panel and the sliding row are placed and clipped by the list's slot
 * around them, so a row at rest costs one element here.
 */
export function DesktopSwipeableRow({
  target,
  active,
  swipeX,
  side,
  action,
  springing,
  children,
}: DesktopSwipeableRowProps) {
  const theme = useTheme();
  const touchProps = useRowTouchSwipe(target);
  const color = actionColor(action, theme.colors);
  const showPanel = active && action !== "none";
  // The same element tree whether or not the row is swiped, so the row itself never remounts.
  return (
    <>
      {showPanel ? (
        <div
          data-swipe-action={action}
          style={{
            position: "absolute",
            inset: 0,
            display: "flex",
            alignItems: "center",
            // Pulling left uncovers the right edge.
            justifyContent: side === "left" ? "flex-end" : "flex-start",
            gap: theme.spacing[8],
            padding: `0 ${theme.spacing[20]}px`,
            background: color,
            color: theme.colors.onAccent,
            fontWeight: 600,
            fontSize: theme.typography.sizes.caption,
          }}
        >
          <ActionGlyph action={action} color={theme.colors.onAccent} />
          <span>{ACTION_LABEL[action]}</span>
        </div>
      ) : null}
      <div
        id={swipeRowNativeId(target)}
        {...touchProps}
        style={
          active
            ? {
                ...touchProps.style,
                position: "relative",
                transform: `translateX(${swipeX}px)`,
                transition: springing
                  ? `transform ${SWIPE_SPRING_MS}ms cubic-bezier(0.2, 1.2, 0.4, 1)`
                  : "none",
                background: theme.colors.panel,
              }
            : touchProps.style
        }
      >
        {children}
      </div>
    </>
  );
}
