import type { MouseEvent } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { NOT_A_DRAG_REGION } from "../../../lib/dragRegion";
import { useAuthStore } from "../../../stores/authStore";
import type { InboxState } from "../../../stores/inbox/inboxState";
import { useInboxStore } from "../../../stores/inboxStore";
import { buildAvatarMenu, userInitials } from "./avatarMenu";
import { useVaultSyncStatus, vaultStatusLine, type VaultSyncStatus } from "./vaultStatus";

const AVATAR_SIZE = 30;
/** The menu opens to the left of and below the pointer. */
const MENU_OFFSET_X = -220;
const MENU_OFFSET_Y = 20;

/** Opens the settings window: the store's own action, or the older flag until that lands. */
function openSettings(state: InboxState): void {
  const open = (state as InboxState & { openSettings?: () => void }).openSettings;
  if (open) open();
  else state.setShowSettings(true);
}

function openAvatarMenu(at: { x: number; y: number }, vault: VaultSyncStatus | null): void {
  const auth = useAuthStore.getState();
  const inbox = useInboxStore.getState();
  const user = auth.status === "signed-in" ? auth.user : null;
  const items = buildAvatarMenu(user, vault ? vaultStatusLine(vault, Date.now()) : null, {
    openSettings: () => openSettings(useInboxStore.getState()),
    addAccount: () => useInboxStore.getState().setShowAddAccount(true),
    signOut: () => void useAuthStore.getState().signOut(),
    signIn: () => useAuthStore.getState().openAuthDialog(),
  });
  inbox.openContextMenu({ x: at.x + MENU_OFFSET_X, y: at.y + MENU_OFFSET_Y, items });
}

/** Where the menu opens: at the pointer, or under the button when pressed by keyboard. */
function menuAnchor(event: MouseEvent<HTMLButtonElement>): { x: number; y: number } {
  if (event.detail > 0) return { x: event.clientX, y: event.clientY };
  const box = event.currentTarget.getBoundingClientRect();
  return { x: box.right, y: box.bottom - MENU_OFFSET_Y + 4 };
}

function PersonGlyph({ color }: { color: string }) {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden fill={color}>
      <circle cx="8" cy="5.5" r="3" />
      <path d="M2.5 14c.6-3 2.8-4.5 5.5-4.5s4.9 1.5 5.5 4.5z" />
    </svg>
  );
}

/** The user's round avatar; opens the account menu. */
export function AccountAvatarButton() {
  const theme = useTheme();
  const user = useAuthStore((state) => (state.status === "signed-in" ? state.user : null));
  const vault = useVaultSyncStatus();
  const initials = userInitials(user);
  return (
    <button
      type="button"
      aria-label="Account menu"
      aria-haspopup="menu"
      onClick={(event) => openAvatarMenu(menuAnchor(event), vault)}
      {...NOT_A_DRAG_REGION}
      style={{
        width: AVATAR_SIZE,
        height: AVATAR_SIZE,
        padding: 0,
        borderRadius: theme.radius.full,
        border: "none",
        cursor: "pointer",
        background: theme.colors.accent,
        color: theme.colors.onAccent,
        fontSize: theme.typography.sizes.caption,
        fontWeight: theme.typography.weights.bold,
        display: "flex",
        alignItems: "center",
        justifyContent: "center",
      }}
    >
      {initials || <PersonGlyph color={theme.colors.onAccent} />}
    </button>
  );
}

/** The avatar in the top right corner above the panes row. */
export function AccountAvatarCorner() {
  return (
    <div style={{ position: "absolute", top: 10, right: 12, zIndex: 25 }}>
      <AccountAvatarButton />
    </div>
  );
}
