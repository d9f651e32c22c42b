import type { CSSProperties, ReactNode } from "react";

import { useTheme } from "../theme/ThemeProvider";

export interface PillProps {
  /** A small dot before the text, in this colour. */
  dotColor?: string;
  background?: string;
  color?: string;
  style?: CSSProperties;
  children?: ReactNode;
}

/** A rounded chip of small text, optionally led by a coloured dot. */
export function Pill({ dotColor, background, color, style, children }: PillProps) {
  const theme = useTheme();
  return (
    <span
      style={{
        display: "inline-flex",
        alignItems: "center",
        gap: theme.spacing[6],
        padding: `${theme.spacing[2]}px ${theme.spacing[8]}px`,
        borderRadius: theme.radius.pill,
        border: `1px solid ${theme.colors.borderSoft}`,
        background: background ?? theme.colors.panelAlt,
        color: color ?? theme.colors.text2,
        fontSize: theme.typography.sizes.caption,
        fontWeight: theme.typography.weights.medium,
        ...style,
      }}
    >
      {dotColor ? (
        <span
          aria-hidden
          data-testid="pill-dot"
          style={{ width: 6, height: 6, borderRadius: theme.radius.full, background: dotColor }}
        />
      ) : null}
      {children}
    </span>
  );
}
