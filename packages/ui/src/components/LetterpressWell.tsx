import { useEffect, useId, useRef, useState, type ReactNode } from "react";

import { useTheme } from "../theme/ThemeProvider";
import { hideTooltip, showTooltip } from "./tooltipStore";
import { wellLook } from "./wellColors";

export interface LetterpressWellProps {
  onPress?: () => void;
  /** Shown as the tooltip on hover and used as the accessible name unless one is given. */
  caption?: string;
  "aria-label"?: string;
  /** A square well of this side. */
  size?: number;
  /** A well of fixed height (and free width) instead of a square. */
  height?: number;
  fullWidth?: boolean;
  accent?: string;
  /** The colour of the active stamp; null or absent when not active. */
  activeStamp?: string | null;
  disabled?: boolean;
  busy?: boolean;
  children?: ReactNode;
}

const STAMP_FADE_MS = 180;

/** The pressable button of toolbars and bars. */
export function LetterpressWell({
  onPress,
  caption,
  "aria-label": label,
  size = 32,
  height,
  fullWidth,
  accent,
  activeStamp,
  disabled,
  busy,
  children,
}: LetterpressWellProps) {
  const theme = useTheme();
  const tooltipId = useId();
  const node = useRef<HTMLButtonElement>(null);
  const [hovered, setHovered] = useState(false);
  const [pressed, setPressed] = useState(false);
  const inert = Boolean(disabled || busy);
  const look = wellLook(theme.colors, { hovered: hovered && !inert, accent, stamp: activeStamp });
  // Keep the last stamp colour while its fill fades out.
  const [lastStampFill, setLastStampFill] = useState(look.stampFill);
  if (look.stampFill && look.stampFill !== lastStampFill) setLastStampFill(look.stampFill);

  useEffect(() => {
    if (!hovered || inert || !caption || !node.current) return undefined;
    const rect = node.current.getBoundingClientRect();
    showTooltip({
      id: tooltipId,
      text: caption,
      anchor: { x: rect.left, y: rect.top, width: rect.width, height: rect.height },
    });
    return () => hideTooltip(tooltipId);
  }, [hovered, inert, caption, tooltipId]);

  return (
    <button
      ref={node}
      type="button"
      aria-label={label ?? caption}
      aria-busy={busy || undefined}
      disabled={disabled}
      onClick={inert ? undefined : onPress}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => {
        setHovered(false);
        setPressed(false);
      }}
      onMouseDown={() => setPressed(true)}
      onMouseUp={() => setPressed(false)}
      style={{
        position: "relative",
        overflow: "hidden",
        display: "inline-flex",
        alignItems: "center",
        justifyContent: "center",
        boxSizing: "border-box",
        padding: height === undefined ? 0 : `0 ${theme.spacing[10]}px`,
        width: fullWidth ? "100%" : height === undefined ? size : undefined,
        height: height ?? size,
        borderRadius: height === undefined ? 8 : 11,
        background: look.background,
        border: `1px solid ${look.border}`,
        color: theme.colors.text,
        opacity: disabled ? 0.45 : pressed && !inert ? 0.85 : 1,
        cursor: inert ? "default" : "pointer",
      }}
    >
      <span
        aria-hidden
        data-testid="well-stamp"
        style={{
          position: "absolute",
          inset: 0,
          pointerEvents: "none",
          background: look.stampFill ?? lastStampFill ?? "transparent",
          opacity: look.stampFill ? 1 : 0,
          transition: `opacity ${STAMP_FADE_MS}ms`,
        }}
      />
      <span style={{ position: "relative", display: "inline-flex", alignItems: "center" }}>{children}</span>
    </button>
  );
}
