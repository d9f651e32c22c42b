import type { CSSProperties } from "react";

import type { Theme } from "@corvanta/ui/theme";

export const ROW_HEIGHT = 72;
export const CHILD_ROW_HEIGHT = 52;
export const SEPARATOR_HEIGHT = 28;

export function rowBox(
  theme: Theme,
  selected: boolean,
  hovered: boolean,
  height: number,
  dragging = false,
): CSSProperties {
  const box: CSSProperties = {
    boxSizing: "border-box",
    height,
    display: "flex",
    alignItems: "center",
    gap: theme.spacing[10],
    padding: `0 ${theme.spacing[12]}px`,
    borderLeft: `${selected ? 2.5 : 2}px solid ${selected ? theme.colors.accent : "transparent"}`,
    borderBottom: `1px solid ${theme.colors.borderSoft}`,
    background: selected ? theme.colors.listSelectedBg : hovered ? theme.colors.hover : "transparent",
    cursor: "pointer",
    outlineOffset: -2,
    userSelect: "none",
    position: "relative",
  };
  if (!dragging) return box;
  // Part of a message drag: faded, outlined and faintly tinted, so the user sees what moves.
  return {
    ...box,
    opacity: 0.5,
    outline: `1px dashed ${theme.colors.accent}`,
    background: theme.colors.accentSoft,
  };
}

export const oneLine: CSSProperties = { overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" };
