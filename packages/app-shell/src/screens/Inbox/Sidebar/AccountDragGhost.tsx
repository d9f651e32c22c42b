import { useTheme } from "@corvanta/ui/theme";

import { useInboxStore } from "../../../stores/inboxStore";
import { AccountChip } from "./AccountChip";
import { sidebarItemId, type SidebarItem } from "./AccountsSection";

/** The chip and name following the pointer, 14 above it, while an account row is dragged. */
export function AccountDragGhost({
  items,
  unifiedLabel,
}: {
  items: readonly SidebarItem[];
  unifiedLabel: string;
}) {
  const theme = useTheme();
  const id = useInboxStore((state) => state.draggingAccountId);
  const position = useInboxStore((state) => state.accountDragPos);
  const item = items.find((candidate) => sidebarItemId(candidate) === id);
  if (!item || !position) return null;
  const account = item.kind === "account" ? item.entry.account : null;
  return (
    <div
      aria-hidden
      style={{
        position: "fixed",
        left: position.x + 8,
        top: position.y - 14,
        zIndex: 2000,
        pointerEvents: "none",
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[6],
        padding: `${theme.spacing[4]}px ${theme.spacing[8]}px`,
        borderRadius: theme.radius.md,
        background: theme.colors.panel,
        border: `1px solid ${theme.colors.accent}`,
        opacity: 0.9,
      }}
    >
      <AccountChip
        account={account ? { ...account, color: account.color ?? null } : undefined}
        size={18}
        radius={5}
      />
      <span style={{ fontSize: theme.typography.sizes.msgMeta, color: theme.colors.text }}>
        {account ? account.displayName?.trim() || account.email : unifiedLabel}
      </span>
    </div>
  );
}
