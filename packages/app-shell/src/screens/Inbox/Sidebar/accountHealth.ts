export interface AccountHealthInput {
  protonUnlocking: boolean;
  locked: boolean;
  lockedLabel: string | null;
  needsReconnect: boolean;
  hasError: boolean;
  isOffline: boolean;
  unread: number;
}

export type TrailingSlot =
  | { kind: "unlocking" }
  | { kind: "lockLabel"; text: string }
  | { kind: "padlock" }
  | { kind: "reconnect" }
  | { kind: "error" }
  | { kind: "offline" }
  | { kind: "count"; count: number }
  | { kind: "none" };

/** What the account row shows at its end, first match wins. */
export function accountTrailingSlot(input: AccountHealthInput): TrailingSlot {
  if (input.protonUnlocking) return { kind: "unlocking" };
  if (input.locked)
    return input.lockedLabel ? { kind: "lockLabel", text: input.lockedLabel } : { kind: "padlock" };
  if (input.needsReconnect) return { kind: "reconnect" };
  if (input.hasError) return { kind: "error" };
  if (input.isOffline) return { kind: "offline" };
  return input.unread > 0 ? { kind: "count", count: input.unread } : { kind: "none" };
}

/** The row's opacity by its state, dimmed further while it is dragged. */
export function accountRowOpacity(input: AccountHealthInput & { dragging: boolean }): number {
  const base = input.protonUnlocking
    ? 0.92
    : input.locked
      ? 0.55
      : input.needsReconnect
        ? 0.85
        : input.hasError
          ? 0.9
          : 1;
  return input.dragging ? base * 0.3 : base;
}

const LOCK_LABELS: Readonly<Record<string, string>> = {
  verification: "Verify",
  verify: "Verify",
  unlock: "Unlock",
  mailbox_password: "Unlock",
  signin: "Sign in",
  sign_in: "Sign in",
  session: "Sign in",
};

/** The short label of a locked account that shows one, by its lock reason. */
export function lockedLabelFor(provider: string, reason: string | undefined): string | null {
  if (provider !== "proton" || !reason) return null;
  return LOCK_LABELS[reason] ?? "Unlock";
}
