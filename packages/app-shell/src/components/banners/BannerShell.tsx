import type { CSSProperties, ReactNode } from "react";

import { hexAlpha, useTheme, type Theme } from "@corvanta/ui/theme";

export type BannerTone = "neutral" | "accent" | "warning" | "danger";

export function bannerRailColor(theme: Theme, tone: BannerTone): string {
  if (tone === "neutral") return theme.colors.text3;
  return theme.colors[tone];
}

export interface BannerShellProps {
  tone?: BannerTone;
  /** The failure banner stacks its header over its rows. */
  column?: boolean;
  /** The banner's accessible name. */
  label: string;
  children: ReactNode;
}

/** The one look of every banner under the top bar: a tinted row with a coloured left rail. */
export function BannerShell({ tone = "neutral", column = false, label, children }: BannerShellProps) {
  const theme = useTheme();
  const rail = bannerRailColor(theme, tone);
  return (
    <div
      role="region"
      aria-label={label}
      style={{
        display: "flex",
        flexDirection: column ? "column" : "row",
        alignItems: column ? "stretch" : "center",
        gap: 10,
        padding: "8px 16px",
        background: hexAlpha(rail, 0.08),
        borderLeft: `3px solid ${rail}`,
        borderBottom: `1px solid ${theme.colors.borderSoft}`,
        color: theme.colors.text,
        fontSize: theme.typography.sizes.body,
      }}
    >
      {children}
    </div>
  );
}

export function useBannerButtonStyle(primary = false): CSSProperties {
  const theme = useTheme();
  return {
    flexShrink: 0,
    border: primary ? "none" : `1px solid ${theme.colors.border}`,
    borderRadius: theme.radius.sm,
    padding: `${theme.spacing[4]}px ${theme.spacing[10]}px`,
    background: primary ? theme.colors.accent : theme.colors.panel,
    color: primary ? theme.colors.onAccent : theme.colors.text,
    fontSize: theme.typography.sizes.msgMeta,
    fontWeight: theme.typography.weights.semibold,
    cursor: "pointer",
  };
}

/** The small "✕" that closes a banner. */
export function BannerDismiss({ onPress }: { onPress(): void }) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label="Dismiss"
      onClick={onPress}
      style={{
        flexShrink: 0,
        border: "none",
        background: "transparent",
        cursor: "pointer",
        color: theme.colors.textMuted,
        fontSize: theme.typography.sizes.caption,
        padding: theme.spacing[4],
      }}
    >
      ✕
    </button>
  );
}
