import { useEffect, useRef, useState } from "react";

import { hexAlpha, useTheme } from "@corvanta/ui/theme";

import { useWindowFocusGracePeriod } from "../../../hooks/useWindowFocusGracePeriod";
import {
  offsetAfterDrag,
  thumbGeometry,
  THUMB_OPACITY,
  THUMB_WIDTH,
  THUMB_WIDTH_DRAGGED,
  ThumbVisibility,
  type ScrollMetrics,
} from "./overlayScrollbar";

const metricsOf = (node: HTMLElement): ScrollMetrics => ({
  viewport: node.clientHeight,
  content: node.scrollHeight,
  offset: node.scrollTop,
});

/** Follows the container's size, content and offset. */
function useScrollMetrics(container: HTMLElement | null): ScrollMetrics | null {
  const [metrics, setMetrics] = useState<ScrollMetrics | null>(null);
  useEffect(() => {
    if (!container) return undefined;
    const measure = () => setMetrics(metricsOf(container));
    measure();
    container.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(container);
    for (const child of container.children) observer?.observe(child);
    const mutations = typeof MutationObserver === "undefined" ? null : new MutationObserver(measure);
    mutations?.observe(container, { childList: true, subtree: true });
    return () => {
      container.removeEventListener("scroll", measure);
      observer?.disconnect();
      mutations?.disconnect();
    };
  }, [container]);
  return metrics;
}

/**
 * The pane's own scroll thumb over its right edge (the native bars are hidden
 * page-wide): shown on hover, scrolling and dragging, dragged to scroll.
 */
export function OverlayScrollbar({ container }: { container: HTMLElement | null }) {
  const theme = useTheme();
  const metrics = useScrollMetrics(container);
  const inGrace = useWindowFocusGracePeriod();
  const [visible, setVisible] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [visibility] = useState(() => new ThumbVisibility(setVisible, inGrace));
  const drag = useRef<{ startY: number; startOffset: number } | null>(null);

  useEffect(() => () => visibility.dispose(), [visibility]);
  useEffect(() => {
    if (!container) return undefined;
    const appear = () => visibility.appear();
    const leave = () => visibility.leave();
    container.addEventListener("scroll", appear, { passive: true });
    container.addEventListener("mousemove", appear);
    container.addEventListener("mouseleave", leave);
    return () => {
      container.removeEventListener("scroll", appear);
      container.removeEventListener("mousemove", appear);
      container.removeEventListener("mouseleave", leave);
    };
  }, [container, visibility]);

  const geometry = metrics ? thumbGeometry(metrics) : null;
  if (!geometry || !container) return null;
  const onPointerDown = (event: React.PointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { startY: event.clientY, startOffset: container.scrollTop };
    setDragging(true);
    visibility.setDragging(true);
  };
  const onPointerMove = (event: React.PointerEvent<HTMLDivElement>) => {
    const start = drag.current;
    if (!start) return;
    const top = offsetAfterDrag(metricsOf(container), start.startOffset, event.clientY - start.startY);
    container.scrollTo({ top, behavior: "auto" });
  };
  const onPointerUp = () => {
    drag.current = null;
    setDragging(false);
    visibility.setDragging(false);
  };
  const width = dragging ? THUMB_WIDTH_DRAGGED : THUMB_WIDTH;
  return (
    <div
      aria-hidden="true"
      data-testid="reading-scroll-thumb"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
      onMouseEnter={() => visibility.appear()}
      style={{
        position: "absolute",
        right: 2,
        top: geometry.top,
        width,
        height: geometry.height,
        borderRadius: width / 2,
        background: hexAlpha(theme.colors.text, 1),
        opacity: visible || dragging ? THUMB_OPACITY : 0,
        transition: "opacity 160ms ease, width 120ms ease",
        cursor: "default",
      }}
    />
  );
}
