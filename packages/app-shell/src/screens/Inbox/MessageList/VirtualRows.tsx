import { useEffect, useMemo, useRef, useState } from "react";

import type { MessageListItem } from "./listItems";
import { ListScrollbar } from "./ListScrollbar";
import { SCROLL_DIRECTION_STALE_MS, scrollDirectionOf, type ScrollDirection } from "./placeholderLookahead";
import { itemOffsets, renderRange, viewableRange } from "./virtualWindow";

/** Scroll events handled at most this often. */
const SCROLL_THROTTLE_MS = 16;
/** A row counts as seen once on screen this long. */
const VIEWABLE_SETTLE_MS = 50;
const OWN_SCROLLBAR_CLASS = "corvanta-own-scrollbar";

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
  const [scroll, setScroll] = useState({ top: 0, height: 800, content: 0 });
  const offsets = useMemo(() => itemOffsets(items), [items]);
  const total = offsets[offsets.length - 1] ?? 0;
  const { start, end } = renderRange(offsets, scroll.top, scroll.height);
  const lastScroll = useRef({ at: 0, top: 0, direction: "idle" as ScrollDirection, directionAt: 0 });
  const trailing = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(trailing.current), []);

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
    return () => observer.disconnect();
  }, [scroller]);

  // The content's height (rows and footer) once the rows change, not on every scroll.
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    setScroll((previous) =>
      previous.content === element.scrollHeight ? previous : { ...previous, content: element.scrollHeight },
    );
  }, [scroller, total]);

  useEffect(() => {
    if (total - (scroll.top + scroll.height) < scroll.height / 2) onNearEnd();
  }, [total, scroll, onNearEnd]);

  const reportViewable = useRef(onViewable);
  useEffect(() => {
    reportViewable.current = onViewable;
  });
  useEffect(() => {
    const timer = setTimeout(() => {
      const range = viewableRange(offsets, scroll.top, scroll.height);
      if (!range) return;
      const last = lastScroll.current;
      const fresh = performance.now() - last.directionAt < SCROLL_DIRECTION_STALE_MS;
      reportViewable.current({ ...range, direction: fresh ? last.direction : "idle" });
    }, VIEWABLE_SETTLE_MS);
    return () => clearTimeout(timer);
  }, [offsets, scroll]);

  return (
    <div style={{ flex: 1, minHeight: 0, position: "relative", display: "flex" }}>
      <style>{`.${OWN_SCROLLBAR_CLASS}::-webkit-scrollbar{display:none}`}</style>
      <div
        ref={scroller}
        role="listbox"
        aria-label="Messages"
        aria-multiselectable
        className={OWN_SCROLLBAR_CLASS}
        onScroll={(event) => {
          const now = performance.now();
          const element = event.currentTarget;
          const last = lastScroll.current;
          const direction = scrollDirectionOf(last.top, element.scrollTop);
          lastScroll.current = { ...last, top: element.scrollTop, direction, directionAt: now };
          // Only the offset: the sizes come from the resize observer, and reading them
          // here would lay the list out again on every scroll event.
          const settle = () =>
            setScroll((previous) =>
              previous.top === element.scrollTop ? previous : { ...previous, top: element.scrollTop },
            );
          clearTimeout(trailing.current);
          if (now - last.at < SCROLL_THROTTLE_MS) {
            // The last event of a burst still lands, a frame later.
            trailing.current = setTimeout(settle, SCROLL_THROTTLE_MS);
            return;
          }
          lastScroll.current.at = now;
          settle();
        }}
        style={{ flex: 1, minHeight: 0, overflowY: "auto", position: "relative", scrollbarWidth: "none" }}
      >
        <div style={{ height: total, position: "relative" }}>
          {items.slice(start, end).map((item, index) => (
            <div
              key={item.key}
              data-key={item.key}
              style={{ position: "absolute", top: offsets[start + index], left: 0, right: 0 }}
            >
              {render(item, isSelected(item))}
            </div>
          ))}
        </div>
        {footer}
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
