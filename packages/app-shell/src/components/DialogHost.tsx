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
  shadowDepth?: "low" | "medium" | "high";
  children?: ReactNode;
}

export function DialogCard({ maxWidth = 420, shadowDepth = "high", children }: DialogCardProps) {
  const theme = useTheme();
  return (
    <div
      style={{
        maxWidth,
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

export interface ConfirmDialogProps {
  visible: boolean;
  title: string;
  body?: string;
  confirmLabel: string;
  cancelLabel?: string;
  confirmVariant?: "default" | "destructive";
  masthead?: string;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  visible,
  title,
  body,
  confirmLabel,
  cancelLabel = "Cancel",
  confirmVariant = "default",
  masthead,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const theme = useTheme();
  const confirmColor = confirmVariant === "destructive" ? theme.colors.danger : theme.colors.accent;
  const button = {
    borderRadius: theme.radius.md,
    padding: `${theme.spacing[8]}px ${theme.spacing[16]}px`,
    fontSize: theme.typography.sizes.body,
    fontWeight: theme.typography.weights.semibold,
    cursor: "pointer",
  } as const;
  return (
    <DialogHost visible={visible} onDismiss={onCancel} aria-label={title}>
      <DialogCard>
        {masthead ? (
          <div
            style={{ color: theme.colors.text3, fontSize: theme.typography.sizes.label, letterSpacing: 1 }}
          >
            {masthead}
          </div>
        ) : null}
        <h2 style={{ margin: 0, fontSize: theme.typography.sizes.title }}>{title}</h2>
        {body ? (
          <p style={{ color: theme.colors.text2, fontSize: theme.typography.sizes.body }}>{body}</p>
        ) : null}
        <div style={{ display: "flex", justifyContent: "flex-end", gap: theme.spacing[8] }}>
          <button
            type="button"
            onClick={onCancel}
            style={{
              ...button,
              background: "transparent",
              color: theme.colors.text,
              border: `1px solid ${theme.colors.border}`,
            }}
          >
            {cancelLabel}
          </button>
          <button
            type="button"
            onClick={onConfirm}
            style={{
              ...button,
              background: confirmColor,
              color: theme.colors.onAccent,
              border: `1px solid ${confirmColor}`,
            }}
          >
            {confirmLabel}
          </button>
        </div>
      </DialogCard>
    </DialogHost>
  );
}
