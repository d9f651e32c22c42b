import { memo, useEffect, useMemo, useRef, useState } from "react";
import { flushSync } from "react-dom";

import { useDocumentStyle } from "./documentStyle";
import type { MessageListItem } from "./listItems";
import { ListScrollbar } from "./ListScrollbar";
import { SCROLL_DIRECTION_STALE_MS, scrollDirectionOf, type ScrollDirection } from "./placeholderLookahead";
import { ROW_CLASS } from "./rowSheet";
import { itemHeight, itemOffsets, renderRange, viewableRange } from "./virtualWindow";

/** A row counts as seen once on screen this long. */
const VIEWABLE_SETTLE_MS = 50;
const OWN_SCROLLBAR_CLASS = "corvanta-own-scrollbar";
const OWN_SCROLLBAR_CSS = `.${OWN_SCROLLBAR_CLASS}::-webkit-scrollbar{display:none}`;

export interface ViewableChange {
  first: number;
  last: number;
  direction: ScrollDirection;
}

export interface VirtualRowsProps {
  scroller: React.RefObject<HTMLDivElement>;
  items: readonly MessageListItem[];
  isSelected(item: MessageListItem): boolean;
  render(item: MessageListItem, selected: boolean): React.ReactNode;
  footer: React.ReactNode;
  onNearEnd(): void;
  onViewable(change: ViewableChange): void;
}

interface VirtualSlotProps {
  item: MessageListItem;
  top: number;
  selected: boolean;
  render(item: MessageListItem, selected: boolean): React.ReactNode;
}

/**
 * One row's place in the list. Its own layout and paint are contained, so a
 * row mounting or leaving lays out only itself; a row that stays in the
 * window while the list scrolls is not rendered again.
 */
const VirtualSlot = memo(function VirtualSlot({ item, top, selected, render }: VirtualSlotProps) {
  return (
    <div data-key={item.key} className={ROW_CLASS.slot} style={{ top, height: itemHeight(item) }}>
      {render(item, selected)}
    </div>
  );
});

/** Renders only the rows around the viewport; the rest is empty space of the same height. */
export function VirtualRows({
  scroller,
  items,
  isSelected,
  render,
  footer,
  onNearEnd,
  onViewable,
}: VirtualRowsProps) {
  useDocumentStyle("own-scrollbar", OWN_SCROLLBAR_CSS);
  const [scroll, setScroll] = useState({ top: 0, height: 800, content: 0 });
  const offsets = useMemo(() => itemOffsets(items), [items]);
  const total = offsets[offsets.length - 1] ?? 0;
  const { start, end } = renderRange(offsets, scroll.top, scroll.height);
  const lastScroll = useRef({ top: 0, direction: "idle" as ScrollDirection, directionAt: 0 });
  // The frame that will read the scroll offset, when one is asked for.
  const pendingFrame = useRef<number | null>(null);
  useEffect(
    () => () => {
      if (pendingFrame.current !== null) cancelAnimationFrame(pendingFrame.current);
    },
    [],
  );

  const content = useRef<HTMLDivElement>(null);
  // The viewport's size, and the content's height (rows and footer) whenever either changes: the
  // observer reports after the browser's own layout, so reading them there forces no layout of its own.
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () =>
      setScroll({
        top: element.scrollTop,
        height: element.clientHeight || 800,
        content: element.scrollHeight,
      });
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    if (content.current) observer.observe(content.current);
    return () => observer.disconnect();
  }, [scroller]);

  useEffect(() => {
    if (total - (scroll.top + scroll.height) < scroll.height / 2) onNearEnd();
  }, [total, scroll, onNearEnd]);

  const reportViewable = useRef(onViewable);
  useEffect(() => {
    reportViewable.current = onViewable;
  });
  // The window last rendered, and when it has rested long enough to report.
  const viewable = useRef({ offsets, scroll, dueAt: 0 });
  const viewableTimer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(viewableTimer.current), []);
  useEffect(() => {
    viewable.current = { offsets, scroll, dueAt: Date.now() + VIEWABLE_SETTLE_MS };
    // One timer for a whole scroll, pushed on as it fires, not one per frame.
    if (viewableTimer.current !== undefined) return;
    const settle = () => {
      const { offsets: rows, scroll: at, dueAt } = viewable.current;
      const wait = dueAt - Date.now();
      if (wait > 0) {
        viewableTimer.current = setTimeout(settle, wait);
        return;
      }
      viewableTimer.current = undefined;
      const range = viewableRange(rows, at.top, at.height);
      if (!range) return;
      const last = lastScroll.current;
      const fresh = performance.now() - last.directionAt < SCROLL_DIRECTION_STALE_MS;
      reportViewable.current({ ...range, direction: fresh ? last.direction : "idle" });
    };
    viewableTimer.current = setTimeout(settle, VIEWABLE_SETTLE_MS);
  }, [offsets, scroll]);

  return (
    <div style={{ flex: 1, minHeight: 0, position: "relative", display: "flex" }}>
      <div
        ref={scroller}
        role="listbox"
        aria-label="Messages"
        aria-multiselectable
        className={OWN_SCROLLBAR_CLASS}
        onScroll={(event) => {
          // One read of the offset per frame, in the frame, and the rows it brings
          // rendered there and then: the frame lays them out once, and no render
          // between frames leaves a layout for the next read to force.
          if (pendingFrame.current !== null) return;
          const element = event.currentTarget;
          pendingFrame.current = requestAnimationFrame(() => {
            pendingFrame.current = null;
            const top = element.scrollTop;
            const last = lastScroll.current;
            lastScroll.current = {
              top,
              direction: scrollDirectionOf(last.top, top),
              directionAt: performance.now(),
            };
            // Only the offset: the sizes come from the resize observer.
            flushSync(() =>
              setScroll((previous) => (previous.top === top ? previous : { ...previous, top })),
            );
          });
        }}
        style={{ flex: 1, minHeight: 0, overflowY: "auto", position: "relative", scrollbarWidth: "none" }}
      >
        <div ref={content}>
          <div style={{ height: total, position: "relative" }}>
            {items.slice(start, end).map((item, index) => (
              <VirtualSlot
                key={item.key}
                item={item}
                top={offsets[start + index] ?? 0}
                selected={isSelected(item)}
                render={render}
              />
            ))}
          </div>
          {footer}
        </div>
      </div>
      <ListScrollbar
        scroller={scroller}
        scrollTop={scroll.top}
        viewport={scroll.height}
        content={Math.max(scroll.content, total)}
      />
    </div>
  );
}
