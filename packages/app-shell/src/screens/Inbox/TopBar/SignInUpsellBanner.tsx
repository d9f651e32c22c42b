import { useTheme } from "@corvanta/ui/theme";

import { NOT_A_DRAG_REGION } from "../../../lib/dragRegion";
import { useAuthStore } from "../../../stores/authStore";
import type { AuthStatus } from "../../../stores/auth/authTypes";
import { useInboxStore } from "../../../stores/inboxStore";

/** Only a signed-out user with mail here, who never dismissed it, is asked to sign up. */
export function shouldShowSignInUpsell(input: {
  status: AuthStatus;
  accountCount: number;
  dismissedAt: string | null;
}): boolean {
  return input.status === "signed-out" && input.accountCount > 0 && input.dismissedAt === null;
}

/** The sign-up pill in the middle of the top bar. */
export function SignInUpsellBanner() {
  const theme = useTheme();
  const status = useAuthStore((state) => state.status);
  const dismissedAt = useAuthStore((state) => state.signInUpsellDismissedAt);
  const accountCount = useInboxStore((state) => state.accounts.length);
  if (!shouldShowSignInUpsell({ status, accountCount, dismissedAt })) return null;
  return (
    <div
      {...NOT_A_DRAG_REGION}
      style={{
        pointerEvents: "auto",
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[6],
        height: 26,
        padding: `0 ${theme.spacing[6]}px 0 ${theme.spacing[12]}px`,
        borderRadius: theme.radius.full,
        border: `1px solid ${theme.colors.border}`,
        background: theme.colors.panel,
        fontSize: theme.typography.sizes.msgMeta,
        whiteSpace: "nowrap",
      }}
    >
      <button
        type="button"
        aria-label="Sync across devices — sign up free"
        onClick={() => useAuthStore.getState().openAuthDialog()}
        style={{
          border: "none",
          background: "transparent",
          padding: 0,
          cursor: "pointer",
          fontSize: "inherit",
          color: theme.colors.text2,
        }}
      >
        Sync across devices ·{" "}
        <span style={{ color: theme.colors.accent, fontWeight: theme.typography.weights.semibold }}>
          Sign up free
        </span>
      </button>
      <button
        type="button"
        aria-label="Dismiss"
        onClick={() => useAuthStore.getState().dismissSignInUpsell()}
        style={{
          border: "none",
          background: "transparent",
          cursor: "pointer",
          color: theme.colors.textMuted,
          fontSize: theme.typography.sizes.caption,
          padding: `0 ${theme.spacing[4]}px`,
        }}
      >
        ✕
      </button>
    </div>
  );
}
