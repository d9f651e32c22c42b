import type { CSSProperties } from "react";

import type { Theme } from "@corvanta/ui/theme";

export const ROW_HEIGHT = 72;
export const CHILD_ROW_HEIGHT = 52;
export const SEPARATOR_HEIGHT = 28;

const AVATAR_COLORS = [
  "#c0504d",
  "#4f81bd",
  "#9bbb59",
  "#8064a2",
  "#4bacc6",
  "#f79646",
  "#2c7a7b",
  "#b45f9c",
];
export const avatarColor = (index: number): string =>
  AVATAR_COLORS[index % AVATAR_COLORS.length] ?? "#4f81bd";

export function rowBox(theme: Theme, selected: boolean, hovered: boolean, height: number): CSSProperties {
  return {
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
}

export const oneLine: CSSProperties = { overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" };
