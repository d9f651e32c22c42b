import { memo, useState, type ReactNode } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { registerAccountRow, unregisterAccountRow } from "../../../lib/accountOrder";
import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import { AccountChip } from "./AccountChip";
import { accountRowOpacity, accountTrailingSlot, type AccountHealthInput } from "./accountHealth";
import { useRowGeometry } from "./useRowGeometry";

export interface AccountRowProps extends AccountHealthInput {
  entry: ConnectedAccount;
  selected: boolean;
  owning: boolean;
  dragging: boolean;
  backfilling: boolean;
  layoutVersion: number;
  onPress(accountId: string): void;
}

function Trailing({ slot }: { slot: ReturnType<typeof accountTrailingSlot> }) {
  const theme = useTheme();
  const text = (label: string, color: string) => (
    <span
      style={{
        fontSize: theme.typography.sizes.caption,
        fontWeight: theme.typography.weights.semibold,
        color,
      }}
    >
      {label}
    </span>
  );
  switch (slot.kind) {
    case "unlocking":
      return (
        <span aria-label="Unlocking" className="cv-pulse">
          🔒
        </span>
      );
    case "lockLabel":
      return text(slot.text, theme.colors.warning);
    case "padlock":
      return <span aria-label="Locked">🔒</span>;
    case "reconnect":
      return text("Reconnect", theme.colors.warning);
    case "error":
      return text("Error", theme.colors.danger);
    case "offline":
      return text("Offline", theme.colors.text3);
    case "count":
      return (
        <span
          aria-label={`${slot.count} unread`}
          style={{ fontSize: theme.typography.sizes.caption, color: theme.colors.text2 }}
        >
          {slot.count}
        </span>
      );
    default:
      return null;
  }
}

/** A mail account in the ACCOUNTS list: chip, name, health or unread count. */
function AccountRowImpl(props: AccountRowProps) {
  const { entry, selected, owning } = props;
  const { account } = entry;
  const theme = useTheme();
  const [hovered, setHovered] = useState(false);
  const row = useRowGeometry<HTMLDivElement>(
    (box) => registerAccountRow({ accountId: account.id, top: box.top, height: box.height }),
    () => unregisterAccountRow(account.id),
    props.layoutVersion,
  );
  const name = account.displayName?.trim() || account.email;
  const trailing: ReactNode = <Trailing slot={accountTrailingSlot(props)} />;
  return (
    <div
      ref={row}
      role="button"
      tabIndex={0}
      aria-label={name === account.email ? name : `${name} (${account.email})`}
      aria-current={selected ? "page" : undefined}
      onClick={() => props.onPress(account.id)}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          props.onPress(account.id);
        }
      }}
      onMouseEnter={() => {
        setHovered(true);
        useInboxStore.getState().setHoveredAccountId(account.id);
      }}
      onMouseLeave={() => {
        setHovered(false);
        if (useInboxStore.getState().hoveredAccountId === account.id)
          useInboxStore.getState().setHoveredAccountId(null);
      }}
      style={{
        display: "flex",
        alignItems: "center",
        gap: theme.spacing[10],
        margin: `0 ${theme.spacing[6]}px`,
        padding: `${theme.spacing[6]}px ${theme.spacing[10]}px`,
        borderRadius: theme.radius.md,
        cursor: "pointer",
        userSelect: "none",
        background: selected ? theme.colors.selected : hovered ? theme.colors.hover : "transparent",
        border: `1px solid ${owning ? theme.colors.accent : "transparent"}`,
        opacity: accountRowOpacity(props),
      }}
    >
      <AccountChip account={{ ...account, color: account.color ?? null }} size={26} radius={8} />
      <div style={{ flex: 1, minWidth: 0, display: "flex", flexDirection: "column" }}>
        <span
          style={{
            display: "flex",
            alignItems: "center",
            gap: theme.spacing[6],
            fontSize: theme.typography.sizes.body,
            color: theme.colors.text,
            fontWeight: selected ? theme.typography.weights.semibold : theme.typography.weights.medium,
          }}
        >
          <span style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>{name}</span>
          {props.backfilling ? (
            <span aria-label="Loading older mail" style={{ color: theme.colors.text3 }}>
              ⋯
            </span>
          ) : null}
        </span>
        <span
          aria-hidden={!hovered}
          style={{
            fontSize: theme.typography.sizes.caption,
            color: theme.colors.text3,
            overflow: "hidden",
            textOverflow: "ellipsis",
            whiteSpace: "nowrap",
            opacity: hovered ? 1 : 0,
          }}
        >
          {account.email}
        </span>
      </div>
      {trailing}
    </div>
  );
}

export const AccountRow = memo(AccountRowImpl);
