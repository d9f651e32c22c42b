import { useEffect, useState } from "react";

import { resolveHour12 } from "@corvanta/core/utils/timePrefs";
import { cardShadow, useTheme } from "@corvanta/ui/theme";
import { useShallow } from "zustand/react/shallow";

import { useInboxStore } from "../../../../stores/inboxStore";
import type { EmailDragFront, Point } from "../../../../stores/inbox/uiTypes";
import { formatRowTimestamp } from "../rowText";
import { oneLine } from "../rowStyle";

export const EMAIL_DRAG_GHOST_WIDTH = 280;
export const EMAIL_DRAG_GHOST_HEIGHT = 56;
const FLIGHT_MS = 220;
const CANCEL_MS = 200;
const CLEANUP_MS = 120;

/** The card's top-left corner: 16 px left of the pointer, centred on it vertically. */
export function emailDragGhostOriginForCursor(point: Point): Point {
  return { x: point.x - 16, y: point.y - EMAIL_DRAG_GHOST_HEIGHT / 2 };
}

interface Landing {
  front: EmailDragFront;
  count: number;
  from: Point;
  /** Where the card goes: the folder row's centre (it shrinks away) or back to where the drag began. */
  to: Point;
  commit: boolean;
  moving: boolean;
}

/** The card that follows a message drag, and its flight to the folder or back when the drag ends. */
export function EmailDragGhost() {
  const drag = useInboxStore(
    useShallow((state) => ({
      ids: state.draggingEmailIds,
      front: state.draggingEmailFront,
      position: state.dragPosition,
      refused: state.draggingEmailTargetValidity === "invalid",
    })),
  );
  const [landing, setLanding] = useState<Landing | null>(null);

  useEffect(() => {
    let seen: { front: EmailDragFront; count: number; at: Point; start: Point } | null = null;
    let playedDrop = useInboxStore.getState().lastEmailDropEvent?.ts ?? 0;
    let frame = 0;
    let done: ReturnType<typeof setTimeout> | undefined;
    const stopLanding = () => {
      cancelAnimationFrame(frame);
      clearTimeout(done);
    };
    const unsubscribe = useInboxStore.subscribe((state, previous) => {
      if (state.draggingEmailIds && state.draggingEmailFront && state.dragPosition) {
        // A new drag resets any landing still playing.
        if (!previous.draggingEmailIds) {
          stopLanding();
          setLanding(null);
        }
        seen = {
          front: state.draggingEmailFront,
          count: state.draggingEmailIds.length,
          at: state.dragPosition,
          start: state.draggingEmailStartPosition ?? state.dragPosition,
        };
      }
      const drop = state.lastEmailDropEvent;
      if (!drop || drop.ts === playedDrop || !seen) return;
      playedDrop = drop.ts;
      const commit = drop.outcome === "commit" && drop.targetCenter !== null;
      const to = commit && drop.targetCenter ? drop.targetCenter : (drop.sourceCenter ?? seen.start);
      stopLanding();
      setLanding({ front: seen.front, count: seen.count, from: seen.at, to, commit, moving: false });
      frame = requestAnimationFrame(() => setLanding((current) => current && { ...current, moving: true }));
      done = setTimeout(() => setLanding(null), (commit ? FLIGHT_MS : CANCEL_MS) + CLEANUP_MS);
    });
    return () => {
      unsubscribe();
      stopLanding();
    };
  }, []);

  if (drag.ids && drag.front && drag.position)
    return (
      <GhostCard
        front={drag.front}
        count={drag.ids.length}
        origin={emailDragGhostOriginForCursor(drag.position)}
        dimmed={drag.refused}
      />
    );
  if (!landing) return null;
  const from = emailDragGhostOriginForCursor(landing.from);
  const to = landing.commit
    ? { x: landing.to.x - EMAIL_DRAG_GHOST_WIDTH / 2, y: landing.to.y - EMAIL_DRAG_GHOST_HEIGHT / 2 }
    : emailDragGhostOriginForCursor(landing.to);
  return (
    <GhostCard
      front={landing.front}
      count={landing.count}
      origin={landing.moving ? to : from}
      dimmed={false}
      scale={landing.moving && landing.commit ? 0 : 1.02}
      opacity={landing.moving ? 0 : 1}
      transitionMs={landing.commit ? FLIGHT_MS : CANCEL_MS}
    />
  );
}

interface GhostCardProps {
  front: EmailDragFront;
  count: number;
  origin: Point;
  dimmed: boolean;
  scale?: number;
  opacity?: number;
  transitionMs?: number;
}

function GhostCard({
  front,
  count,
  origin,
  dimmed,
  scale = 1.02,
  opacity = 1,
  transitionMs,
}: GhostCardProps) {
  const theme = useTheme();
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const card = (offset: number) => ({
    position: "absolute" as const,
    inset: 0,
    transform: `translate(${offset}px, ${offset}px)`,
    borderRadius: theme.radius.md,
    border: `1px solid ${theme.colors.border}`,
    background: theme.colors.panel,
    ...cardShadow("medium"),
  });
  return (
    <div
      role="img"
      aria-label={count > 1 ? `Dragging ${count} messages` : "Dragging a message"}
      data-testid="email-drag-ghost"
      style={{
        position: "fixed",
        left: 0,
        top: 0,
        width: EMAIL_DRAG_GHOST_WIDTH,
        height: EMAIL_DRAG_GHOST_HEIGHT,
        transform: `translate(${origin.x}px, ${origin.y}px) scale(${scale})`,
        opacity: dimmed ? 0.55 : opacity,
        transition: transitionMs
          ? `transform ${transitionMs}ms ease-out, opacity ${transitionMs}ms ease-out`
          : "none",
        pointerEvents: "none",
        zIndex: 1000,
      }}
    >
      {count >= 3 ? <div style={card(8)} /> : null}
      {count >= 2 ? <div style={card(4)} /> : null}
      <div
        style={{
          ...card(0),
          display: "flex",
          flexDirection: "column",
          justifyContent: "center",
          padding: `0 ${theme.spacing[12]}px`,
          gap: 2,
          color: theme.colors.text,
        }}
      >
        <div style={{ display: "flex", gap: theme.spacing[6] }}>
          <span style={{ ...oneLine, flex: 1, fontWeight: front.isRead ? 500 : 700 }}>
            {front.fromName || front.fromEmail}
          </span>
          <span style={{ color: theme.colors.textMuted, fontSize: theme.typography.sizes.msgMeta }}>
            {formatRowTimestamp(new Date(front.receivedAtMs), hour12)}
          </span>
        </div>
        <span style={{ ...oneLine, fontSize: theme.typography.sizes.msgSubj, color: theme.colors.text2 }}>
          {front.subject.trim() || "(no subject)"}
        </span>
      </div>
      {count > 1 ? (
        <span
          style={{
            position: "absolute",
            top: -8,
            right: -8,
            minWidth: 22,
            padding: `2px ${theme.spacing[6]}px`,
            borderRadius: theme.radius.pill,
            background: theme.colors.accent,
            color: theme.colors.onAccent,
            fontSize: theme.typography.sizes.caption,
            fontWeight: 700,
            textAlign: "center",
          }}
        >
          {`+${count - 1}`}
        </span>
      ) : null}
    </div>
  );
}
