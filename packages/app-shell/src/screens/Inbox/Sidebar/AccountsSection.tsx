import type { Mailbox } from "@corvanta/core/models/mailbox";
import { useTheme } from "@corvanta/ui/theme";

import { UNIFIED_INBOX_ORDER_ID } from "../../../lib/accountOrder";
import { aggregateUnread } from "../../../lib/unifiedInclusion";
import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import { AccountChip } from "./AccountChip";
import { lockedLabelFor } from "./accountHealth";
import { AccountRow } from "./AccountRow";
import { UnifiedInboxRow } from "./UnifiedInboxRow";
import { useHeldFor } from "./useHeldFor";

export const RECONNECT_SHOW_AFTER_MS = 5_000;
export const ERROR_SHOW_AFTER_MS = 90_000;

export type SidebarItem = { kind: "account"; entry: ConnectedAccount } | { kind: "unified" };

export const sidebarItemId = (item: SidebarItem): string =>
  item.kind === "unified" ? UNIFIED_INBOX_ORDER_ID : item.entry.account.id;

export interface AccountsSectionProps {
  items: readonly SidebarItem[];
  mailboxes: readonly Mailbox[];
  focusedMailboxId: string | null;
  focusedAccountId: string | null;
  allInboxesSelected: boolean;
  unifiedLabel: string;
  unifiedUnread: number;
  compact: boolean;
  layoutVersion: number;
  onSelectAccountInbox(accountId: string): void;
  onSelectAllInboxes(): void;
}

/** The account's own inbox unread count. */
const inboxUnread = (mailboxes: readonly Mailbox[], accountId: string) =>
  aggregateUnread(
    mailboxes.filter((m) => m.accountId === accountId),
    "inbox",
  );

function AccountItem({ entry, props }: { entry: ConnectedAccount; props: AccountsSectionProps }) {
  const id = entry.account.id;
  const status = useInboxStore((state) => state.syncStatusByAccount.get(id)?.state);
  const dragging = useInboxStore((state) => state.draggingAccountId === id);
  const needsReconnect = useHeldFor(entry.needsReconnect === true, RECONNECT_SHOW_AFTER_MS);
  const errorHeld = useHeldFor(status === "error", ERROR_SHOW_AFTER_MS);
  const locked = entry.locked === true;
  const focusedMailbox = props.mailboxes.find(
    (m) => m.id === props.focusedMailboxId && m.accountId === props.focusedAccountId,
  );
  const focusIsMine = props.focusedAccountId === id && focusedMailbox !== undefined;
  return (
    <AccountRow
      entry={entry}
      unread={inboxUnread(props.mailboxes, id)}
      selected={focusIsMine && focusedMailbox.role === "inbox"}
      owning={focusIsMine && focusedMailbox.role !== "inbox"}
      protonUnlocking={entry.protonUnlocking === true}
      locked={locked}
      lockedLabel={
        locked && !entry.protonUnlocking
          ? lockedLabelFor(entry.account.provider, entry.protonLockedReason)
          : null
      }
      needsReconnect={needsReconnect}
      hasError={errorHeld && !entry.needsReconnect}
      isOffline={status === "offline" && !entry.needsReconnect && !locked}
      dragging={dragging}
      backfilling={false}
      layoutVersion={props.layoutVersion}
      onPress={props.onSelectAccountInbox}
    />
  );
}

function RailChip({ item, props }: { item: SidebarItem; props: AccountsSectionProps }) {
  const theme = useTheme();
  const unified = item.kind === "unified";
  const entry = item.kind === "account" ? item.entry : null;
  const unread = entry ? inboxUnread(props.mailboxes, entry.account.id) : props.unifiedUnread;
  const selected = unified
    ? props.allInboxesSelected
    : props.focusedAccountId === entry?.account.id &&
      props.mailboxes.some(
        (m) => m.id === props.focusedMailboxId && m.accountId === entry?.account.id && m.role === "inbox",
      );
  const label = entry ? entry.account.displayName?.trim() || entry.account.email : props.unifiedLabel;
  return (
    <button
      type="button"
      aria-label={label}
      aria-current={selected ? "page" : undefined}
      onClick={() => (entry ? props.onSelectAccountInbox(entry.account.id) : props.onSelectAllInboxes())}
      style={{
        position: "relative",
        padding: 0,
        border: `2px solid ${selected ? theme.colors.accent : "transparent"}`,
        borderRadius: 10,
        background: "transparent",
        cursor: "pointer",
        display: "inline-flex",
      }}
    >
      <AccountChip
        account={entry ? { ...entry.account, color: entry.account.color ?? null } : undefined}
        size={32}
        radius={8}
      />
      {unread > 0 ? (
        <span
          aria-label={`${unread} unread`}
          style={{
            position: "absolute",
            top: -6,
            right: -8,
            minWidth: 16,
            padding: `0 ${theme.spacing[4]}px`,
            borderRadius: theme.radius.full,
            background: theme.colors.accent,
            color: theme.colors.onAccent,
            fontSize: theme.typography.sizes.label,
            fontWeight: theme.typography.weights.bold,
            lineHeight: "16px",
          }}
        >
          {unread > 99 ? "99" : unread}
        </span>
      ) : null}
    </button>
  );
}

function DropLine() {
  const theme = useTheme();
  return (
    <div
      aria-hidden
      style={{ height: 2, margin: `0 ${theme.spacing[12]}px`, background: theme.colors.accent }}
    />
  );
}

/** The ACCOUNTS list: rows (or rail chips) in the user's order, with the drop line of a reorder. */
export function AccountsSection(props: AccountsSectionProps) {
  const theme = useTheme();
  const dropIndex = useInboxStore((state) =>
    state.draggingAccountId !== null ? state.accountDropIndex : null,
  );
  const draggingUnified = useInboxStore((state) => state.draggingAccountId === UNIFIED_INBOX_ORDER_ID);
  if (props.compact) {
    return (
      <div
        aria-label="Accounts"
        role="group"
        style={{
          display: "flex",
          flexDirection: "column",
          alignItems: "center",
          gap: theme.spacing[12],
          paddingTop: theme.spacing[8],
        }}
      >
        {props.items.map((item) => (
          <RailChip key={sidebarItemId(item)} item={item} props={props} />
        ))}
      </div>
    );
  }
  return (
    <div aria-label="Accounts" role="group" style={{ display: "flex", flexDirection: "column", gap: 2 }}>
      {props.items.map((item, index) => (
        <div key={sidebarItemId(item)}>
          {dropIndex === index ? <DropLine /> : null}
          {item.kind === "unified" ? (
            <UnifiedInboxRow
              label={props.unifiedLabel}
              unread={props.unifiedUnread}
              selected={props.allInboxesSelected}
              dragging={draggingUnified}
              layoutVersion={props.layoutVersion}
              onPress={props.onSelectAllInboxes}
            />
          ) : (
            <AccountItem entry={item.entry} props={props} />
          )}
        </div>
      ))}
      {dropIndex === props.items.length ? <DropLine /> : null}
    </div>
  );
}
