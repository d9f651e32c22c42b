import { useState, type CSSProperties, type ReactNode } from "react";

import { cardShadow, hexAlpha, useTheme } from "@corvanta/ui/theme";

import { useModalEscape } from "../shortcuts/useCommand";
import {
  mobileCardEdge,
  mobileCardSurface,
  mobileHairline,
  mobilePressedSurface,
  scrimBlack,
} from "./surfaces";

/** Overlays are drawn inside the page on this platform, never as native modal windows. */
export const USE_NATIVE_OVERLAY_MODAL = false;

export type OverlayScrim = "none" | "transparent" | "dim";

export interface OverlayHostProps {
  visible?: boolean;
  onDismiss?: () => void;
  scrim?: OverlayScrim;
  zIndex?: number;
  accessibilityLabel?: string;
  children?: ReactNode;
}

const NOOP = () => undefined;

/**
 * A full-window layer for menus and popovers: clicks pass through except on its
 * children and the scrim, which dismisses it (and so does Escape).
 */
export function OverlayHost({
  visible = true,
  onDismiss,
  scrim = "transparent",
  zIndex = 1100,
  accessibilityLabel = "Close overlay",
  children,
}: OverlayHostProps) {
  useModalEscape(visible && onDismiss !== undefined, onDismiss ?? NOOP);
  if (!visible) return null;
  return (
    <div style={{ position: "fixed", inset: 0, zIndex, pointerEvents: "none" }}>
      {scrim === "none" ? null : (
        <button
          type="button"
          aria-label={accessibilityLabel}
          onClick={onDismiss}
          style={{
            position: "absolute",
            inset: 0,
            width: "100%",
            height: "100%",
            padding: 0,
            border: "none",
            cursor: "default",
            pointerEvents: "auto",
            background: scrim === "dim" ? scrimBlack(0.35) : "transparent",
          }}
        />
      )}
      <div style={{ pointerEvents: "auto", display: "contents" }}>{children}</div>
    </div>
  );
}

export interface FloatingSurfaceProps {
  role?: string;
  "aria-label"?: string;
  style?: CSSProperties;
  children?: ReactNode;
}

/** The card of a floating menu or popover. */
export function FloatingSurface({ role, "aria-label": label, style, children }: FloatingSurfaceProps) {
  const theme = useTheme();
  return (
    <div
      role={role}
      aria-label={label}
      style={{
        pointerEvents: "auto",
        background: mobileCardSurface(theme),
        border: `1px solid ${mobileCardEdge(theme)}`,
        borderRadius: theme.radius.lg,
        padding: theme.spacing[4],
        color: theme.colors.text,
        ...cardShadow("medium"),
        ...style,
      }}
    >
      {children}
    </div>
  );
}

export interface ActionMenuRowProps {
  label: string;
  onPress: () => void;
  /** Drawn before the label, in the icon gutter. */
  icon?: ReactNode;
  /** Drawn after the label (a check mark, a submenu arrow). */
  trailing?: ReactNode;
  shortcut?: string;
  destructive?: boolean;
  disabled?: boolean;
  /** Keeps the gutter for rows without an icon so labels line up. */
  showIconGutter?: boolean;
  size?: "regular" | "compact";
  /** A checkable row: announced as a check box in this state; absent for a plain command. */
  checked?: boolean;
}

function rowBackground(
  theme: ReturnType<typeof useTheme>,
  destructive: boolean,
  hovered: boolean,
  pressed: boolean,
) {
  if (destructive) {
    return pressed
      ? hexAlpha(theme.colors.danger, 0.16)
      : hovered
        ? hexAlpha(theme.colors.danger, 0.12)
        : "transparent";
  }
  return hovered || pressed ? mobilePressedSurface(theme, true) : "transparent";
}

/** One command of a floating menu. */
export function ActionMenuRow({
  label,
  onPress,
  icon,
  trailing,
  shortcut,
  destructive = false,
  disabled = false,
  showIconGutter,
  size = "regular",
  checked,
}: ActionMenuRowProps) {
  const theme = useTheme();
  const [hovered, setHovered] = useState(false);
  const [pressed, setPressed] = useState(false);
  const active = !disabled;
  return (
    <button
      type="button"
      role={checked === undefined ? "menuitem" : "menuitemcheckbox"}
      aria-checked={checked}
      aria-label={label}
      aria-keyshortcuts={shortcut}
      disabled={disabled}
      onClick={active ? onPress : undefined}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => {
        setHovered(false);
        setPressed(false);
      }}
      onMouseDown={() => setPressed(true)}
      onMouseUp={() => setPressed(false)}
      onFocus={() => setHovered(true)}
      onBlur={() => setHovered(false)}
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[8],
        width: "100%",
        padding: `${size === "compact" ? theme.spacing[4] : theme.spacing[6]}px ${theme.spacing[10]}px`,
        border: "none",
        borderRadius: theme.radius.md,
        textAlign: "left",
        background: active ? rowBackground(theme, destructive, hovered, pressed) : "transparent",
        color: destructive ? theme.colors.danger : theme.colors.text,
        fontSize: size === "compact" ? theme.typography.sizes.msgMeta : theme.typography.sizes.body,
        opacity: disabled ? 0.4 : 1,
        cursor: disabled ? "default" : "pointer",
      }}
    >
      {icon || showIconGutter ? (
        <span aria-hidden style={{ width: 16, display: "inline-flex", justifyContent: "center" }}>
          {icon}
        </span>
      ) : null}
      <span style={{ flex: 1 }}>{label}</span>
      {shortcut ? (
        <span aria-hidden style={{ color: theme.colors.text3, fontSize: theme.typography.sizes.caption }}>
          {shortcut}
        </span>
      ) : null}
      {trailing ? <span aria-hidden>{trailing}</span> : null}
    </button>
  );
}

export function ActionMenuSeparator() {
  const theme = useTheme();
  return (
    <div
      role="separator"
      style={{ height: 1, margin: `${theme.spacing[4]}px 0`, background: mobileHairline(theme) }}
    />
  );
}
