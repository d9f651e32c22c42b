import { useLayoutEffect, useRef, useState } from "react";

import { cardShadow } from "../theme/colors";
import { useTheme } from "../theme/ThemeProvider";
import { TOOLTIP_MAX_WIDTH, tooltipPlacement } from "./tooltipPlacement";
import { useCurrentTooltip } from "./tooltipStore";

const SURFACE = {
  light: { background: "rgba(30, 30, 30, 0.96)", border: "rgba(255, 255, 255, 0.12)" },
  dark: { background: "rgba(16, 16, 14, 0.98)", border: "rgba(255, 255, 255, 0.14)" },
} as const;
const TEXT = "#F7F3EA";

/** The window's one tooltip, above everything and never catching the pointer. Mounted once. */
export function TooltipOverlayHost() {
  const tooltip = useCurrentTooltip();
  const theme = useTheme();
  const box = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => setWidth(box.current?.offsetWidth ?? 0), [tooltip]);
  if (!tooltip) return null;
  const { left, top } = tooltipPlacement(tooltip.anchor, width, window.innerWidth);
  const surface = SURFACE[theme.appearance];
  return (
    <div
      ref={box}
      role="tooltip"
      style={{
        position: "fixed",
        left,
        top,
        maxWidth: TOOLTIP_MAX_WIDTH,
        zIndex: 2147483000,
        pointerEvents: "none",
        whiteSpace: "nowrap",
        overflow: "hidden",
        textOverflow: "ellipsis",
        padding: "4px 8px",
        borderRadius: 4,
        border: `1px solid ${surface.border}`,
        background: surface.background,
        color: TEXT,
        fontSize: theme.typography.sizes.caption,
        fontWeight: theme.typography.weights.semibold,
        animation: `corvanta-tooltip-in ${theme.motion.durations.fast}ms ${theme.motion.easings.standard}`,
        ...cardShadow("medium"),
      }}
    >
      {tooltip.text}
    </div>
  );
}
