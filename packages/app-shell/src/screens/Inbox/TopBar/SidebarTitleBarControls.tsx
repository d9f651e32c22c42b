import type { ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { NOT_A_DRAG_REGION } from "../../../lib/dragRegion";
import { useInboxStore } from "../../../stores/inboxStore";
import { CONTROL_GAP, CONTROL_SIZE } from "./layoutConstants";

function ControlButton({
  label,
  accent,
  onPress,
  children,
}: {
  label: string;
  accent?: boolean;
  onPress(): void;
  children: ReactNode;
}) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onPress}
      {...NOT_A_DRAG_REGION}
      style={{
        width: CONTROL_SIZE,
        height: CONTROL_SIZE,
        flexShrink: 0,
        padding: 0,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
        borderRadius: theme.radius.md,
        border: accent ? "none" : `1px solid ${theme.colors.border}`,
        background: accent ? theme.colors.accent : theme.colors.panel,
        color: accent ? theme.colors.onAccent : theme.colors.text2,
        cursor: "pointer",
      }}
    >
      {children}
    </button>
  );
}

/** Flips the sidebar between its width and the collapsed rail. */
export function SidebarToggleButton() {
  const collapsed = useInboxStore((state) => state.sidebarCollapsed);
  return (
    <ControlButton
      label={collapsed ? "Show sidebar" : "Hide sidebar"}
      onPress={() => useInboxStore.getState().setSidebarCollapsed(!collapsed)}
    >
      <svg
        width="14"
        height="14"
        viewBox="0 0 16 16"
        aria-hidden
        fill="none"
        stroke="currentColor"
        strokeWidth="1.4"
      >
        <rect x="1.5" y="2.5" width="13" height="11" rx="2" />
        <path d="M6 2.5v11" />
      </svg>
    </ControlButton>
  );
}

/** Opens an empty draft. */
export function ComposeButton() {
  return (
    <ControlButton label="Compose New Email" accent onPress={() => useInboxStore.getState().openCompose()}>
      <svg
        width="14"
        height="14"
        viewBox="0 0 16 16"
        aria-hidden
        fill="none"
        stroke="currentColor"
        strokeWidth="1.5"
      >
        <path d="M10.8 2.7l2.5 2.5L6 12.5l-3.2.7.7-3.2z" strokeLinejoin="round" />
      </svg>
    </ControlButton>
  );
}

/** The sidebar toggle and the compose button, as the window's title bar draws them. */
export function SidebarTitleBarControls() {
  return (
    <div style={{ display: "flex", flexDirection: "row", gap: CONTROL_GAP, flexShrink: 0 }}>
      <SidebarToggleButton />
      <ComposeButton />
    </div>
  );
}
