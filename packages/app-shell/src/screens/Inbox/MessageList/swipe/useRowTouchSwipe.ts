import { useRef, type CSSProperties, type TouchEvent } from "react";

import { emitSwipeGesture } from "../../../../services/nativeInput";
import { useInboxStore } from "../../../../stores/inboxStore";
import { swipeRowNativeId, type RowTouchTarget } from "./swipeRowId";

/** Sideways travel, and its ratio over vertical travel, before a touch becomes a swipe. */
export const TOUCH_LOCK_PX = 14;
export const TOUCH_LOCK_RATIO = 1.4;

let coarsePointer: boolean | undefined;

/** Whether the screen has a touch pointer; decided once per run. */
export function isTouchTriageEnabled(): boolean {
  coarsePointer ??= typeof matchMedia === "function" && matchMedia("(any-pointer: coarse)").matches;
  return coarsePointer;
}

/** Forgets the decision; for tests. */
export function resetTouchTriageForTests(): void {
  coarsePointer = undefined;
}

export interface RowTouchProps {
  style?: CSSProperties;
  onTouchStart?(event: TouchEvent): void;
  onTouchMove?(event: TouchEvent): void;
  onTouchEnd?(event: TouchEvent): void;
  onTouchCancel?(event: TouchEvent): void;
}

function publishHover(target: RowTouchTarget): void {
  const state = useInboxStore.getState();
  if (target.kind === "email") state.setHoveredEmailId(target.emailId, target.accountId);
  else state.setHoveredThreadId(target.threadId, target.accountId);
}

/**
 * On touch screens, a one-finger sideways pan over the row feeds the same
 * swipe stream as the wheel; vertical pans stay the page's own scrolling.
 * "pan-y" keeps the engine from scrolling sideways under the swipe (React's
 * touch listeners are passive, so they could not prevent it).
 */
export function useRowTouchSwipe(target: RowTouchTarget): RowTouchProps {
  const start = useRef<{ x: number; y: number } | null>(null);
  const swiping = useRef(false);
  const offset = useRef(0);
  if (!isTouchTriageEnabled()) return {};

  const rowId = swipeRowNativeId(target);
  const finish = (phase: "end" | "cancel") => {
    if (swiping.current) emitSwipeGesture({ phase, translationX: offset.current, rowId, source: "touch" });
    start.current = null;
    swiping.current = false;
    offset.current = 0;
  };
  return {
    style: { touchAction: "pan-y" },
    onTouchStart(event) {
      const touch = event.touches[0];
      start.current = event.touches.length === 1 && touch ? { x: touch.clientX, y: touch.clientY } : null;
      swiping.current = false;
    },
    onTouchMove(event) {
      const touch = event.touches[0];
      const origin = start.current;
      if (!origin || !touch || event.touches.length !== 1) return;
      const dx = touch.clientX - origin.x;
      const dy = touch.clientY - origin.y;
      offset.current = dx;
      if (!swiping.current) {
        if (Math.abs(dx) <= TOUCH_LOCK_PX || Math.abs(dx) <= TOUCH_LOCK_RATIO * Math.abs(dy)) return;
        swiping.current = true;
        publishHover(target);
        emitSwipeGesture({
          phase: "begin",
          translationX: dx,
          x: origin.x,
          y: origin.y,
          rowId,
          source: "touch",
        });
      } else {
        emitSwipeGesture({ phase: "update", translationX: dx, rowId, source: "touch" });
      }
    },
    onTouchEnd: () => finish("end"),
    onTouchCancel: () => finish("cancel"),
  };
}
