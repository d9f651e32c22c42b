import { useEffect, useRef, useState, type ReactNode, type RefObject } from "react";

import { cardShadow } from "@corvanta/ui/theme";

import {
  edgeScrollStep,
  insertionIndex,
  LONG_PRESS_MS,
  reorderTargetIndex,
  type RowBox,
} from "./reorderGeometry";

export interface ReorderEntry {
  accountId: string;
}

/** Starts a drag at once when pressed (the row itself waits for a long press). */
export type DragHandle = (props: { children: ReactNode; label?: string }) => ReactNode;

export interface AccountReorderListProps<E extends ReorderEntry> {
  entries: readonly E[];
  onReorder(accountId: string, toIndex: number): void;
  renderItem(entry: E, isDragging: boolean, DragHandle: DragHandle): ReactNode;
  /** The scrolling container, for scrolling near its edges while dragging. */
  scrollView?: RefObject<HTMLElement>;
}

interface Drag {
  index: number;
  startY: number;
  startScroll: number;
  y: number;
  boxes: RowBox[];
}

/** A list reordered by a long press (or at once from a handle), rows sliding out of the way. */
export function AccountReorderList<E extends ReorderEntry>(props: AccountReorderListProps<E>) {
  const { entries, onReorder, scrollView } = props;
  const list = useRef<HTMLDivElement>(null);
  const press = useRef<ReturnType<typeof setTimeout> | null>(null);
  const [drag, setDrag] = useState<Drag | null>(null);

  const begin = (index: number, y: number) => {
    const rows = [...(list.current?.children ?? [])] as HTMLElement[];
    const boxes = rows.map((row) => ({ top: row.offsetTop, height: row.offsetHeight }));
    setDrag({ index, startY: y, y, startScroll: scrollView?.current?.scrollTop ?? 0, boxes });
  };
  const cancelPress = () => {
    if (press.current) clearTimeout(press.current);
    press.current = null;
  };

  useEffect(() => {
    if (!drag) return undefined;
    const move = (event: PointerEvent) => {
      setDrag((current) => (current ? { ...current, y: event.clientY } : current));
      const view = scrollView?.current;
      if (view) {
        const box = view.getBoundingClientRect();
        view.scrollTop += edgeScrollStep(event.clientY, box.top, box.height);
      }
    };
    const end = () => {
      const scrolled = (scrollView?.current?.scrollTop ?? 0) - drag.startScroll;
      const own = drag.boxes[drag.index];
      const centre = (own?.top ?? 0) + (own?.height ?? 0) / 2 + drag.y - drag.startY + scrolled;
      const target = reorderTargetIndex(drag.boxes, drag.index, centre);
      const entry = entries[drag.index];
      setDrag(null);
      if (entry && target !== drag.index) onReorder(entry.accountId, insertionIndex(drag.index, target));
    };
    const cancel = (event: KeyboardEvent) => {
      if (event.key === "Escape") setDrag(null);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("keydown", cancel);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("keydown", cancel);
    };
  }, [drag, entries, onReorder, scrollView]);
  useEffect(() => cancelPress, []);

  const offset = drag ? drag.y - drag.startY : 0;
  const own = drag ? drag.boxes[drag.index] : undefined;
  const target =
    drag && own ? reorderTargetIndex(drag.boxes, drag.index, own.top + own.height / 2 + offset) : -1;

  return (
    <div ref={list} role="list">
      {entries.map((entry, index) => {
        const dragging = drag?.index === index;
        let shift = 0;
        if (drag && own && !dragging) {
          if (drag.index < index && index <= target) shift = -own.height;
          if (target <= index && index < drag.index) shift = own.height;
        }
        const Handle: DragHandle = ({ children, label }) => (
          <span
            role="button"
            aria-label={label ?? "Reorder"}
            onPointerDown={(event) => {
              event.stopPropagation();
              begin(index, event.clientY);
            }}
            style={{ cursor: "grab", touchAction: "none" }}
          >
            {children}
          </span>
        );
        return (
          <div
            key={entry.accountId}
            role="listitem"
            onPointerDown={(event) => {
              cancelPress();
              const y = event.clientY;
              press.current = setTimeout(() => begin(index, y), LONG_PRESS_MS);
            }}
            onPointerUp={cancelPress}
            onPointerLeave={cancelPress}
            style={{
              position: "relative",
              zIndex: dragging ? 1 : 0,
              transform: dragging ? `translateY(${offset}px) scale(1.03)` : `translateY(${shift}px)`,
              transition: dragging ? "none" : "transform 180ms cubic-bezier(0.2, 0.8, 0.2, 1)",
              ...(dragging ? cardShadow("high") : {}),
            }}
          >
            {props.renderItem(entry, dragging, Handle)}
          </div>
        );
      })}
    </div>
  );
}
