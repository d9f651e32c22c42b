import { useEffect, useRef, useState } from "react";

import type { Email } from "@corvanta/core/models/email";

import { useScrollWheelHandler, type ScrollWheelEvent } from "../../../../services/nativeInput";
import type { SwipeAction } from "../../../../stores/inbox/settingsTypes";
import { useInboxStore } from "../../../../stores/inboxStore";
import { dispatchSwipeAction, type SwipeActionDeps } from "./swipeActions";
import { swipeActionForOffset, type SwipeSource } from "./swipeCommit";
import { parseSwipeRowId, swipeRowNativeId, type RowTouchTarget } from "./swipeRowId";

export type SwipeSide = "left" | "right";

export interface SwipeView {
  /** The element id of the row being swiped, or null. */
  activeRowId: string | null;
  swipeX: number;
  side: SwipeSide;
  action: SwipeAction;
  /** True while the row slides back after a gesture. */
  springing: boolean;
}

const IDLE: SwipeView = { activeRowId: null, swipeX: 0, side: "right", action: "none", springing: false };
/** How long the row takes to slide back; the panel stays until then. */
export const SWIPE_SPRING_MS = 220;

export interface MessageListSwipeOptions {
  rowWidth: number;
  /** The rendered message (email or child row) or thread representative behind a row target, or null. */
  resolve(target: RowTouchTarget): Email | null;
  deps(startPoint: { x: number; y: number }): SwipeActionDeps;
}

interface Gesture {
  email: Email;
  rowId: string;
  source: SwipeSource;
  start: { x: number; y: number };
}

/** The row the store says is hovered, as a target, when the gesture names none. */
function hoveredTarget(): RowTouchTarget | null {
  const state = useInboxStore.getState();
  if (state.hoveredEmailId && state.hoveredEmailAccountId)
    return { kind: "email", emailId: state.hoveredEmailId, accountId: state.hoveredEmailAccountId };
  if (state.hoveredThreadId && state.hoveredThreadAccountId)
    return { kind: "thread", threadId: state.hoveredThreadId, accountId: state.hoveredThreadAccountId };
  return null;
}

/** One controller for the whole list: turns the swipe stream into a moving row and, on release, an action. */
export function useMessageListSwipe(options: MessageListSwipeOptions): SwipeView {
  const [view, setView] = useState<SwipeView>(IDLE);
  const gesture = useRef<Gesture | null>(null);
  const springTimer = useRef<ReturnType<typeof setTimeout>>();
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });
  useEffect(() => () => clearTimeout(springTimer.current), []);

  const place = (offset: number, rowId: string, source: SwipeSource) => {
    const config = useInboxStore.getState().swipeConfig;
    setView({
      activeRowId: rowId,
      swipeX: offset,
      side: offset >= 0 ? "right" : "left",
      action: swipeActionForOffset(config, offset, latest.current.rowWidth, source),
      springing: false,
    });
  };

  const springBack = () => {
    gesture.current = null;
    setView((current) => ({ ...current, swipeX: 0, springing: true }));
    clearTimeout(springTimer.current);
    springTimer.current = setTimeout(() => setView(IDLE), SWIPE_SPRING_MS);
  };

  useScrollWheelHandler((event: ScrollWheelEvent) => {
    const source: SwipeSource = event.source ?? "pointer";
    if (event.phase === "begin") {
      const target = parseSwipeRowId(event.rowId) ?? hoveredTarget();
      const email = target ? latest.current.resolve(target) : null;
      if (!target || !email) return;
      clearTimeout(springTimer.current);
      const rowId = swipeRowNativeId(target);
      gesture.current = { email, rowId, source, start: { x: event.x ?? 0, y: event.y ?? 0 } };
      place(event.translationX, rowId, source);
      return;
    }
    const live = gesture.current;
    if (!live) return;
    if (event.phase === "update") {
      place(event.translationX, live.rowId, live.source);
      return;
    }
    if (event.phase === "end") {
      const config = useInboxStore.getState().swipeConfig;
      const action = swipeActionForOffset(config, event.translationX, latest.current.rowWidth, live.source);
      if (action !== "none") dispatchSwipeAction(action, live.email, latest.current.deps(live.start));
    }
    springBack();
  });

  return view;
}
