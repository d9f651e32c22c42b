import { useTheme } from "@corvanta/ui/theme";

import { sameScope, useSearchStore, type SearchScope } from "../../../stores/searchStore";
import { useInboxStore } from "../../../stores/inboxStore";

/** The label of the account segment: display name, else address, else a generic name. */
export function scopeAccountLabel(account: { displayName?: string; email?: string } | undefined): string {
  return account?.displayName?.trim() || account?.email?.trim() || "This account";
}

/** "All" or one account: the focused mailbox's account, or the one passed in. */
export function SearchScopeToggle({ accountId }: { accountId?: string }) {
  const theme = useTheme();
  const focusedAccountId = useInboxStore((state) => state.focusedAccountIdOfMailbox);
  const target = accountId ?? focusedAccountId ?? null;
  const account = useInboxStore((state) =>
    target ? state.accounts.find((entry) => entry.account.id === target)?.account : undefined,
  );
  const scope = useSearchStore((state) => state.scope);
  const setScope = useSearchStore((state) => state.setScope);

  const segment = (label: string, value: SearchScope | null) => {
    const chosen = value !== null && sameScope(scope, value);
    return (
      <button
        type="button"
        aria-pressed={chosen}
        disabled={value === null}
        onClick={() => value && setScope(value)}
        style={{
          border: "none",
          borderRadius: theme.radius.sm,
          padding: `${theme.spacing[2]}px ${theme.spacing[8]}px`,
          maxWidth: 160,
          overflow: "hidden",
          textOverflow: "ellipsis",
          whiteSpace: "nowrap",
          fontSize: theme.typography.sizes.caption,
          fontWeight: theme.typography.weights.semibold,
          cursor: value === null ? "default" : "pointer",
          opacity: value === null ? 0.45 : 1,
          background: chosen ? theme.colors.panel : "transparent",
          color: chosen ? theme.colors.text : theme.colors.textMuted,
        }}
      >
        {label}
      </button>
    );
  };

  return (
    <div
      role="group"
      aria-label="Search scope"
      style={{
        display: "flex",
        gap: theme.spacing[2],
        padding: theme.spacing[2],
        borderRadius: theme.radius.md,
        background: theme.colors.panelAlt,
      }}
    >
      {segment("All", "all")}
      {segment(scopeAccountLabel(account), target ? { accountId: target } : null)}
    </div>
  );
}
