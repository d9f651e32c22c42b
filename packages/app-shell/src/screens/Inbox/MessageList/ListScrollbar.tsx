import { useEffect, useRef, useState, type PointerEvent } from "react";

import { useTheme } from "@corvanta/ui/theme";

import {
  SCROLLBAR_DRAG_WIDTH_PX,
  SCROLLBAR_HIDE_AFTER_LEAVE_MS,
  SCROLLBAR_HIDE_AFTER_SCROLL_MS,
  SCROLLBAR_OPACITY,
  SCROLLBAR_WIDTH_PX,
  scrollbarThumb,
  scrollTopForThumbDrag,
} from "./scrollbarGeometry";

export interface ListScrollbarProps {
  /** The scrolling element; the bar sits in its parent. */
  scroller: React.RefObject<HTMLDivElement>;
  scrollTop: number;
  viewport: number;
  content: number;
}

/**
 * The list's own thin scrollbar: shown while the pointer is over the list and
 * while it scrolls, hidden soon after, never while its thumb is dragged.
 */
export function ListScrollbar({ scroller, scrollTop, viewport, content }: ListScrollbarProps) {
  const theme = useTheme();
  const [shown, setShown] = useState(false);
  const [drag, setDrag] = useState<{ startY: number; startTop: number } | null>(null);
  const hideTimer = useRef<ReturnType<typeof setTimeout>>();

  useEffect(() => {
    const element = scroller.current;
    const area = element?.parentElement;
    if (!element || !area) return;
    let hovered = false;
    // When the bar is due to hide. A scroll only moves this on: the one pending
    // timer checks it when it fires, so a scroll's dozens of events a second
    // set no timers of their own.
    let hideAt = 0;
    // When the pending timer fires.
    let timerAt = 0;
    const stopTimer = () => {
      clearTimeout(hideTimer.current);
      hideTimer.current = undefined;
    };
    const arm = (wait: number) => {
      timerAt = performance.now() + wait;
      hideTimer.current = setTimeout(hideWhenDue, wait);
    };
    const hideWhenDue = () => {
      hideTimer.current = undefined;
      const wait = hideAt - performance.now();
      if (wait > 0) arm(wait);
      else setShown(false);
    };
    const hideAfter = (ms: number) => {
      hideAt = performance.now() + ms;
      // A sooner hide (the pointer left) cannot wait for a later timer.
      if (hideTimer.current !== undefined && timerAt > hideAt) stopTimer();
      if (hideTimer.current === undefined) arm(ms);
    };
    const onScroll = () => {
      setShown(true);
      if (!hovered) hideAfter(SCROLLBAR_HIDE_AFTER_SCROLL_MS);
    };
    const onEnter = () => {
      hovered = true;
      stopTimer();
      setShown(true);
    };
    const onLeave = () => {
      hovered = false;
      hideAfter(SCROLLBAR_HIDE_AFTER_LEAVE_MS);
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    area.addEventListener("pointerenter", onEnter);
    area.addEventListener("pointerleave", onLeave);
    return () => {
      stopTimer();
      element.removeEventListener("scroll", onScroll);
      area.removeEventListener("pointerenter", onEnter);
      area.removeEventListener("pointerleave", onLeave);
    };
  }, [scroller]);

  const thumb = scrollbarThumb(viewport, content, scrollTop);
  if (!thumb) return null;
  const visible = shown || drag !== null;

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.stopPropagation();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    setDrag({ startY: event.clientY, startTop: scroller.current?.scrollTop ?? scrollTop });
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag) return;
    const top = scrollTopForThumbDrag(drag.startTop, event.clientY - drag.startY, viewport, content);
    scroller.current?.scrollTo({ top });
  };
  const endDrag = () => setDrag(null);

  return (
    <div
      aria-hidden
      data-testid="list-scrollbar"
      data-visible={visible}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      style={{
        position: "absolute",
        right: 2,
        top: 0,
        transform: `translateY(${thumb.top}px)`,
        width: drag ? SCROLLBAR_DRAG_WIDTH_PX : SCROLLBAR_WIDTH_PX,
        height: thumb.height,
        borderRadius: SCROLLBAR_DRAG_WIDTH_PX,
        background: theme.colors.text3,
        opacity: visible ? SCROLLBAR_OPACITY : 0,
        transition: "opacity 160ms ease-out, width 120ms ease-out",
        pointerEvents: visible ? "auto" : "none",
        zIndex: 2,
      }}
    />
  );
}
