import { useTheme } from "@corvanta/ui/theme";

import { useOutboxRows } from "../../../hooks/useOutboxRows";
import { hasShellSlot } from "../../../shells/shellSlots";
import { SidebarRow } from "./SidebarRow";

/** What the Outbox row shows: the waiting count, or a red dot once anything failed for good. */
export function outboxRowBadge(statuses: readonly string[]): { waiting: number; failed: boolean } {
  return {
    waiting: statuses.filter((status) => status !== "failed_hard").length,
    failed: statuses.includes("failed_hard"),
  };
}

/** The Outbox row, shown while anything waits to be sent and the outbox screen is installed. */
export function OutboxRow({ selected, onPress }: { selected: boolean; onPress(): void }) {
  const theme = useTheme();
  const rows = useOutboxRows();
  if (rows.length === 0 || !hasShellSlot("outbox")) return null;
  const badge = outboxRowBadge(rows.map((row) => row.status));
  const trailing = badge.failed ? (
    <span
      aria-hidden
      style={{ width: 8, height: 8, borderRadius: 4, background: theme.colors.danger, flexShrink: 0 }}
    />
  ) : (
    <span aria-hidden style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text3 }}>
      {badge.waiting}
    </span>
  );
  return (
    <SidebarRow
      label="Outbox"
      accessibilityLabel={badge.failed ? "Outbox, sending failed" : `Outbox, ${badge.waiting} waiting`}
      selected={selected}
      onPress={onPress}
      trailing={trailing}
      icon={
        <span aria-hidden style={{ width: 16, textAlign: "center", color: theme.colors.text3 }}>
          ↑
        </span>
      }
    />
  );
}
