import type { CSSProperties } from "react";

import { cardShadow, type Theme } from "@corvanta/ui/theme";

/** The shared looks of the compose pane's rows and buttons. */
export function composeStyles({ colors }: Theme) {
  const button: CSSProperties = {
    font: "inherit",
    color: colors.text2,
    background: colors.panelAlt,
    border: `1px solid ${colors.border}`,
    borderRadius: 6,
    padding: "4px 10px",
    cursor: "pointer",
  };
  return {
    row: {
      display: "flex",
      gap: 8,
      alignItems: "center",
      padding: "6px 12px",
      borderBottom: `1px solid ${colors.borderSoft}`,
      minWidth: 0,
    } satisfies CSSProperties,
    label: { color: colors.text3, minWidth: 56 } satisfies CSSProperties,
    field: {
      flex: 1,
      minWidth: 0,
      border: "none",
      background: "transparent",
      color: "inherit",
      font: "inherit",
    } satisfies CSSProperties,
    button,
    quietButton: { ...button, background: "transparent", borderColor: "transparent" } satisfies CSSProperties,
    send: {
      ...button,
      color: colors.onAccent,
      background: colors.sendAction,
      borderColor: colors.sendAction,
    } satisfies CSSProperties,
    card: {
      position: "absolute",
      zIndex: 20,
      background: colors.panel,
      color: colors.text,
      border: `1px solid ${colors.border}`,
      borderRadius: 8,
      ...cardShadow(),
      padding: 4,
    } satisfies CSSProperties,
  };
}

export type ComposeStyles = ReturnType<typeof composeStyles>;
