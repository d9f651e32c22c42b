import type { CSSProperties, ReactNode } from "react";

import { useTheme } from "../theme/ThemeProvider";

export interface SmallCapsLabelProps {
  color?: string;
  style?: CSSProperties;
  children?: ReactNode;
}

/** The spaced small-capital heading of sections and mastheads. */
export function SmallCapsLabel({ color, style, children }: SmallCapsLabelProps) {
  const theme = useTheme();
  return (
    <span
      style={{
        color: color ?? theme.colors.text3,
        fontSize: theme.typography.sizes.label,
        fontWeight: theme.typography.weights.semibold,
        textTransform: "uppercase",
        letterSpacing: 1,
        ...style,
      }}
    >
      {children}
    </span>
  );
}
