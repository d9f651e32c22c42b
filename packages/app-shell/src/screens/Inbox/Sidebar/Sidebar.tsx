import { useEffect, useMemo, useRef } from "react";

import { useTheme } from "@corvanta/ui/theme";

import { useMailboxes } from "../../../hooks/useMailboxes";
import { sortSidebarItemIds, UNIFIED_INBOX_ORDER_ID } from "../../../lib/accountOrder";
import { aggregateUnread, mailAccountsForUnified } from "../../../lib/unifiedInclusion";
import { VIEW_IDS } from "../../../lib/unifiedViews";
import { COLLAPSED_SIDEBAR_WIDTH } from "../../../shells/inboxLayout";
import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import { AccountDragGhost } from "./AccountDragGhost";
import { AccountsSection, sidebarItemId, type SidebarItem } from "./AccountsSection";
import { FoldersSection } from "./FoldersSection";
import { PrimarySidebarNav } from "./PrimarySidebarNav";
import { focusAccountInbox, singleAccountUnifiedRedirect } from "./sidebarSelection";
import { useSidebarDrags } from "./useSidebarDrags";

/** The accounts sorted by their place in the stored order; the unlisted follow in store order. */
export function useOrderedAccounts(accounts: readonly ConnectedAccount[]): ConnectedAccount[] {
  const order = useInboxStore((state) => state.accountOrder);
  return useMemo(() => {
    const rank = (id: string) => {
      const index = order.indexOf(id);
      return index < 0 ? order.length : index;
    };
    return accounts
      .map((entry, position) => ({ entry, position }))
      .sort((a, b) => rank(a.entry.account.id) - rank(b.entry.account.id) || a.position - b.position)
      .map(({ entry }) => entry);
  }, [accounts, order]);
}

function useSidebarItems(): SidebarItem[] {
  const accounts = useInboxStore((state) => state.accounts);
  const order = useInboxStore((state) => state.accountOrder);
  const unifiedFirst = useInboxStore((state) => state.defaultToUnifiedInbox);
  return useMemo(() => {
    const mail = mailAccountsForUnified(accounts);
    const items: SidebarItem[] = mail.map((entry) => ({ kind: "account", entry }));
    if (mail.length > 1) items.push({ kind: "unified" });
    const byId = new Map(items.map((item) => [sidebarItemId(item), item]));
    return sortSidebarItemIds([...byId.keys()], order, unifiedFirst).map((id) => byId.get(id) as SidebarItem);
  }, [accounts, order, unifiedFirst]);
}

function SidebarStatus({ text, tone }: { text: string; tone: "muted" | "danger" }) {
  const theme = useTheme();
  return (
    <div
      role={tone === "danger" ? "alert" : "status"}
      style={{
        padding: theme.spacing[16],
        fontSize: theme.typography.sizes.body,
        color: tone === "danger" ? theme.colors.danger : theme.colors.text3,
      }}
    >
      {text}
    </div>
  );
}

/** The left pane: navigation, accounts and folders; a rail of icons and chips when collapsed. */
export function Sidebar({ width, collapsed }: { width: number; collapsed: boolean }) {
  const theme = useTheme();
  const { mailboxes, loading, error } = useMailboxes();
  const accounts = useInboxStore((state) => state.accounts);
  const focusedMailboxId = useInboxStore((state) => state.focusedMailboxId);
  const focusedAccountId = useInboxStore((state) => state.focusedAccountIdOfMailbox);
  const excluded = useInboxStore((state) => state.unifiedExcludedAccountIds);
  const customName = useInboxStore((state) => state.unifiedInboxName);
  const items = useSidebarItems();
  const orderedAccounts = useOrderedAccounts(mailAccountsForUnified(accounts));
  const displayedIds = useMemo(() => items.map(sidebarItemId), [items]);
  const { layoutVersion, bump, suppressClick } = useSidebarDrags(mailboxes, displayedIds);

  useEffect(() => {
    const redirect = singleAccountUnifiedRedirect({ focusedMailboxId, accounts }, mailboxes);
    if (redirect) useInboxStore.getState().setFocusedMailboxId(redirect.mailboxId, redirect.accountId);
  }, [focusedMailboxId, accounts, mailboxes]);

  const frame = useRef<number | null>(null);
  const onScroll = () => {
    if (frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      bump();
    });
  };
  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  const selectMailbox = (mailboxId: string, accountId: string) =>
    useInboxStore.getState().setFocusedMailboxId(mailboxId, accountId);
  const selectView = (viewId: string) => useInboxStore.getState().setFocusedMailboxId(viewId, null);
  const selectAccount = (accountId: string) => {
    const entry = accounts.find((candidate) => candidate.account.id === accountId);
    const state = useInboxStore.getState();
    if (entry?.protonUnlocking) focusAccountInbox(mailboxes, accountId);
    else if (entry?.locked) state.startUnlock(accountId);
    else if (entry?.needsReconnect) state.startReconnect(accountId);
    else focusAccountInbox(mailboxes, accountId);
  };
  const unifiedLabel = customName?.trim() || "Unified Inbox";
  const unifiedUnread = aggregateUnread(mailboxes, "inbox", excluded);

  const accountsSection = (
    <AccountsSection
      items={items}
      mailboxes={mailboxes}
      focusedMailboxId={focusedMailboxId}
      focusedAccountId={focusedAccountId}
      allInboxesSelected={focusedMailboxId === VIEW_IDS["all-inboxes"]}
      unifiedLabel={unifiedLabel}
      unifiedUnread={unifiedUnread}
      compact={collapsed}
      layoutVersion={layoutVersion}
      onSelectAccountInbox={selectAccount}
      onSelectAllInboxes={() => selectView(VIEW_IDS["all-inboxes"])}
    />
  );

  let body;
  if (accounts.length === 0) body = null;
  else if (loading && mailboxes.length === 0) body = <SidebarStatus text="Loading folders…" tone="muted" />;
  else if (error) body = <SidebarStatus text={error} tone="danger" />;
  else
    body = (
      <FoldersSection
        accounts={orderedAccounts}
        mailboxes={mailboxes}
        focusedMailboxId={focusedMailboxId}
        focusedAccountId={focusedAccountId}
        layoutVersion={layoutVersion}
        onSelectMailbox={selectMailbox}
      />
    );

  return (
    <aside
      aria-label="Sidebar"
      onClickCapture={(event) => {
        if (!suppressClick.current) return;
        event.stopPropagation();
        event.preventDefault();
      }}
      onScroll={onScroll}
      style={{
        width: collapsed ? COLLAPSED_SIDEBAR_WIDTH : width,
        flex: 1,
        display: "flex",
        flexDirection: "column",
        overflowY: "auto",
        overflowX: "hidden",
        background: theme.colors.panelAlt,
        borderRight: `1px solid ${theme.colors.borderSoft}`,
        paddingBottom: theme.spacing[16],
      }}
    >
      <PrimarySidebarNav
        focusedMailboxId={focusedMailboxId}
        orientation={collapsed ? "column" : "row"}
        onSelectView={selectView}
      />
      <div
        aria-hidden
        style={{
          height: 1,
          margin: `0 ${theme.spacing[12]}px ${theme.spacing[8]}px`,
          background: theme.colors.borderSoft,
        }}
      />
      {accountsSection}
      {collapsed ? null : body}
      <AccountDragGhost items={items} unifiedLabel={unifiedLabel} />
    </aside>
  );
}

export { UNIFIED_INBOX_ORDER_ID };
