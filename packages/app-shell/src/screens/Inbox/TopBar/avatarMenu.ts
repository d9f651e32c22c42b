import type { ContextMenuEntry } from "../../../stores/inbox/uiTypes";

export interface AvatarMenuUser {
  email: string;
  firstName: string | null;
  lastName: string | null;
}

export interface AvatarMenuActions {
  openSettings(): void;
  addAccount(): void;
  signOut(): void;
  signIn(): void;
}

const info = (label: string): ContextMenuEntry => ({ label, disabled: true, onSelect: () => undefined });
const SEPARATOR: ContextMenuEntry = { kind: "separator" };

export function fullName(user: AvatarMenuUser): string {
  return [user.firstName, user.lastName]
    .map((part) => part?.trim() ?? "")
    .filter((part) => part !== "")
    .join(" ");
}

/** The avatar menu for a signed-in user (with the vault line when known) or a signed-out one. */
export function buildAvatarMenu(
  user: AvatarMenuUser | null,
  vaultLine: string | null,
  actions: AvatarMenuActions,
): ContextMenuEntry[] {
  const settings: ContextMenuEntry = { label: "Settings\u2026", onSelect: actions.openSettings };
  const addAccount: ContextMenuEntry = { label: "Add Account\u2026", onSelect: actions.addAccount };
  if (!user) {
    return [
      info("Not signed in to Corvanta"),
      SEPARATOR,
      { label: "Sign in or create account\u2026", onSelect: actions.signIn },
      settings,
      addAccount,
    ];
  }
  const name = fullName(user);
  return [
    info(`Signed in as ${name || user.email}`),
    ...(name ? [info(user.email)] : []),
    ...(vaultLine ? [info(vaultLine)] : []),
    SEPARATOR,
    settings,
    addAccount,
    SEPARATOR,
    { label: "Sign out", onSelect: actions.signOut },
  ];
}

/** Two initials from the name, else the address's first letter. */
export function userInitials(user: AvatarMenuUser | null): string {
  if (!user) return "";
  const letters = [user.firstName, user.lastName]
    .map((part) => part?.trim().charAt(0) ?? "")
    .join("")
    .toUpperCase();
  return letters || user.email.trim().charAt(0).toUpperCase();
}
