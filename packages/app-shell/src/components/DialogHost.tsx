import { useRef, type ReactNode } from "react";

import { cardShadow, hexAlpha, useTheme } from "@corvanta/ui/theme";
import { useFocusTrap } from "@corvanta/ui/components";

import { useModalEscape } from "../shortcuts/useCommand";

export interface DialogHostProps {
  visible: boolean;
  onDismiss: () => void;
  placement?: "center" | "top" | "topOnTouch";
  zIndex?: number;
  padding?: number;
  topOffset?: number;
  scrimColor?: string;
  /** Drawn in place instead of over the whole window. */
  inline?: boolean;
  "aria-label": string;
  children?: ReactNode;
}

/** A modal layer: a scrim that dismisses on press, Escape through the shortcut dispatcher, focus kept inside. */
export function DialogHost({
  visible,
  onDismiss,
  placement = "center",
  zIndex = 1000,
  padding = 24,
  topOffset = 96,
  scrimColor,
  inline,
  "aria-label": label,
  children,
}: DialogHostProps) {
  const theme = useTheme();
  const card = useRef<HTMLDivElement>(null);
  useModalEscape(visible, onDismiss);
  useFocusTrap(card, visible);
  if (!visible) return null;
  return (
    <div
      style={{
        position: inline ? "absolute" : "fixed",
        inset: 0,
        zIndex,
        display: "flex",
        justifyContent: "center",
        alignItems: placement === "center" ? "center" : "flex-start",
        paddingTop: placement === "center" ? padding : topOffset,
        padding,
      }}
    >
      <div
        aria-hidden
        onClick={onDismiss}
        style={{
          position: "absolute",
          inset: 0,
          background: scrimColor ?? hexAlpha(theme.colors.text, 0.35),
        }}
      />
      <div
        ref={card}
        role="dialog"
        aria-modal
        aria-label={label}
        tabIndex={-1}
        style={{ position: "relative" }}
      >
        {children}
      </div>
    </div>
  );
}

export interface DialogCardProps {
  maxWidth?: number;
  /** Taller content scrolls inside the card. */
  maxHeight?: number | string;
  shadowDepth?: "low" | "medium" | "high";
  children?: ReactNode;
}

export function DialogCard({ maxWidth = 420, maxHeight, shadowDepth = "high", children }: DialogCardProps) {
  const theme = useTheme();
  return (
    <div
      style={{
        maxWidth,
        maxHeight,
        overflowY: maxHeight === undefined ? undefined : "auto",
        boxSizing: "border-box",
        width: "100%",
        background: theme.colors.readBg,
        border: `1px solid ${theme.colors.border}`,
        borderRadius: theme.radius.lg,
        padding: theme.spacing[20],
        color: theme.colors.text,
        ...cardShadow(shadowDepth),
      }}
    >
      {children}
    </div>
  );
}
