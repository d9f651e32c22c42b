import { useRef, useState, type MouseEvent, type PointerEvent } from "react";

type TimerRef = { current: ReturnType<typeof setTimeout> | undefined };

/**
 * Clears the row's timer only when one is pending: rows mount and unmount by
 * the dozen while the list scrolls, and clearing a timer that was never set
 * still costs a call into the engine each time.
 */
function clearTimer(timer: TimerRef): void {
  if (timer.current === undefined) return;
  clearTimeout(timer.current);
  timer.current = undefined;
}

/** How long a press is held before it opens the row's menu. */
export const LONG_PRESS_MS = 400;
/** Movement that turns a press into a drag (or a scroll) rather than a long press. */
const LONG_PRESS_SLOP_PX = 8;

/**
 * Hover by the row's own pointer-enter and pointer-leave, which do not fire
 * when the pointer moves onto the row's children: the web view's nested
 * hover would otherwise end the row's hover on reaching a quick-action
 * button and remove the very button under the pointer.
 */
export function useRowHover(onEnter: (row: HTMLElement) => void, onLeave: () => void) {
  const [hovered, setHovered] = useState(false);
  return {
    hovered,
    hoverProps: {
      onPointerEnter: (event: PointerEvent<HTMLElement>) => {
        setHovered(true);
        onEnter(event.currentTarget);
      },
      onPointerLeave: () => {
        setHovered(false);
        onLeave();
      },
    },
  };
}

/**
 * A held press marks the row hovered and raises a context-menu event at the
 * press point, so the shell opens the row's menu as for a right click. The
 * click that ends the press is swallowed: it must not also open the row.
 * A row that has left the list by then does nothing: rows hold no effect of
 * their own to clear the timer, as they mount and unmount by the dozen.
 */
export function useLongPress(markHovered: () => void) {
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const origin = useRef<{ x: number; y: number } | null>(null);
  const fired = useRef(false);
  const stop = () => {
    clearTimer(timer);
    origin.current = null;
  };
  return {
    onPointerDown(event: PointerEvent<HTMLElement>) {
      if (event.button !== 0) return;
      fired.current = false;
      const element = event.currentTarget;
      const point = { x: event.clientX, y: event.clientY };
      origin.current = point;
      clearTimer(timer);
      timer.current = setTimeout(() => {
        timer.current = undefined;
        if (!element.isConnected) return;
        origin.current = null;
        fired.current = true;
        markHovered();
        element.dispatchEvent(
          new globalThis.MouseEvent("contextmenu", {
            bubbles: true,
            cancelable: true,
            clientX: point.x,
            clientY: point.y,
            button: 2,
          }),
        );
      }, LONG_PRESS_MS);
    },
    onPointerMove(event: PointerEvent<HTMLElement>) {
      const start = origin.current;
      if (!start) return;
      if (Math.abs(event.clientX - start.x) + Math.abs(event.clientY - start.y) >= LONG_PRESS_SLOP_PX) stop();
    },
    onPointerUp: stop,
    onPointerCancel: stop,
    onClickCapture(event: MouseEvent<HTMLElement>) {
      if (!fired.current) return;
      fired.current = false;
      event.stopPropagation();
      event.preventDefault();
    },
  };
}

/**
 * Runs an action once the pointer has rested `delayMs` on the row; leaving
 * first, or the row leaving the list, cancels it.
 */
export function useHoverDelay(delayMs: number) {
  const timer = useRef<ReturnType<typeof setTimeout>>();
  return {
    start: (row: Element, action: () => void) => {
      clearTimer(timer);
      timer.current = setTimeout(() => {
        timer.current = undefined;
        if (row.isConnected) action();
      }, delayMs);
    },
    cancel: () => clearTimer(timer),
  };
}
