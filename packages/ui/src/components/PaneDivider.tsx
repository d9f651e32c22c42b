import { useEffect, useRef, type PointerEvent as ReactPointerEvent } from "react";

import { useTheme } from "../theme/ThemeProvider";
import { draggedSize } from "./paneDividerDrag";

export interface PaneDividerProps {
  /** The pane's current size. */
  width: number;
  min: number;
  max: number;
  onChange: (size: number) => void;
  orientation?: "vertical" | "horizontal";
  invert?: boolean;
  showLine?: boolean;
  hitWidth?: number;
  "aria-label"?: string;
}

/** A drag handle between two panes; reports a new size only when the clamped size changes. */
export function PaneDivider({
  width,
  min,
  max,
  onChange,
  orientation = "vertical",
  invert,
  showLine = true,
  hitWidth = 6,
  "aria-label": label = "Resize pane",
}: PaneDividerProps) {
  const theme = useTheme();
  const latest = useRef({ width, onChange });
  useEffect(() => {
    latest.current = { width, onChange };
  });
  const vertical = orientation === "vertical";

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    event.preventDefault();
    const origin = vertical ? event.clientX : event.clientY;
    const drag = { startSize: latest.current.width, min, max, invert };
    let last = latest.current.width;
    const move = (moveEvent: PointerEvent) => {
      const size = draggedSize(drag, (vertical ? moveEvent.clientX : moveEvent.clientY) - origin);
      if (size === last) return;
      last = size;
      latest.current.onChange(size);
    };
    const end = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
  };

  return (
    <div
      role="separator"
      aria-label={label}
      aria-orientation={vertical ? "vertical" : "horizontal"}
      aria-valuenow={width}
      aria-valuemin={min}
      aria-valuemax={max}
      onPointerDown={onPointerDown}
      style={{
        position: "relative",
        flexShrink: 0,
        cursor: vertical ? "col-resize" : "row-resize",
        ...(vertical ? { width: hitWidth, alignSelf: "stretch" } : { height: hitWidth, width: "100%" }),
      }}
    >
      {showLine ? (
        <div
          style={{
            position: "absolute",
            background: theme.colors.border,
            ...(vertical
              ? { top: 0, bottom: 0, width: 1, left: Math.floor(hitWidth / 2) }
              : { left: 0, right: 0, height: 1, top: Math.floor(hitWidth / 2) }),
          }}
        />
      ) : null}
    </div>
  );
}
