import type { ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

export interface SidebarRowProps {
  label: string;
  icon?: ReactNode;
  selected?: boolean;
  trailing?: ReactNode;
  onPress(): void;
  indent?: number;
  accessibilityLabel?: string;
}

/** A plain navigation row of the sidebar (views, "All Folders"). */
export function SidebarRow({
  label,
  icon,
  selected,
  trailing,
  onPress,
  indent = 0,
  accessibilityLabel,
}: SidebarRowProps) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={accessibilityLabel ?? label}
      aria-current={selected ? "page" : undefined}
      onClick={onPress}
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[8],
        height: 30,
        width: `calc(100% - ${theme.spacing[12]}px)`,
        margin: `0 ${theme.spacing[6]}px`,
        padding: `0 ${theme.spacing[10]}px 0 ${theme.spacing[8] + indent}px`,
        border: "none",
        borderRadius: theme.radius.md,
        background: selected ? theme.colors.selected : "transparent",
        color: selected ? theme.colors.accent : theme.colors.text2,
        fontSize: theme.typography.sizes.body,
        fontWeight: selected ? theme.typography.weights.semibold : theme.typography.weights.regular,
        cursor: "pointer",
        textAlign: "left",
      }}
    >
      {icon}
      <span
        style={{ flex: 1, minWidth: 0, overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}
      >
        {label}
      </span>
      {trailing}
    </button>
  );
}

export function UnreadCount({ count }: { count: number }) {
  const theme = useTheme();
  if (count <= 0) return null;
  return (
    <span
      aria-label={`${count} unread`}
      style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text3 }}
    >
      {count}
    </span>
  );
}
