import type { Mailbox } from "@corvanta/core/models/mailbox";
import { useTheme } from "@corvanta/ui/theme";

import { aggregateUnread } from "../../../lib/unifiedInclusion";
import { OUTBOX_VIEW, VIEW_IDS, type UnifiedView } from "../../../lib/unifiedViews";
import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import { AccountTree } from "./AccountTree";
import { FolderIcon } from "./FolderIcon";
import { OutboxRow } from "./OutboxRow";
import { SidebarRow, UnreadCount } from "./SidebarRow";

export interface FoldersSectionProps {
  accounts: readonly ConnectedAccount[];
  mailboxes: readonly Mailbox[];
  focusedMailboxId: string | null;
  focusedAccountId: string | null;
  layoutVersion: number;
  onSelectMailbox(mailboxId: string, accountId: string): void;
}

const VIEW_ROWS: readonly {
  view: UnifiedView;
  label: string;
  role: "drafts" | "archive" | null;
  glyph: string;
}[] = [
  { view: "favorites", label: "Favorites", role: null, glyph: "☆" },
  { view: "snoozed", label: "Snoozed", role: null, glyph: "◷" },
  { view: "drafts", label: "Drafts", role: "drafts", glyph: "" },
  { view: "archive", label: "Archive", role: "archive", glyph: "" },
];

/** The caption, "All Folders" with the account trees, and the cross-account views. */
export function FoldersSection(props: FoldersSectionProps) {
  const theme = useTheme();
  const expandedAll = useInboxStore((state) => state.allInboxesExpanded);
  const expandedFolderIds = useInboxStore((state) => state.expandedFolderIds);
  const excluded = useInboxStore((state) => state.unifiedExcludedAccountIds);
  const toggleAll = useInboxStore((state) => state.toggleAllInboxesExpanded);
  const toggleFolder = useInboxStore((state) => state.toggleFolderExpanded);
  const focusView = (view: UnifiedView) => useInboxStore.getState().setFocusedMailboxId(VIEW_IDS[view], null);

  const unlocked = props.accounts.filter((entry) => !entry.locked);
  const trees = props.focusedAccountId
    ? unlocked.filter((entry) => entry.account.id === props.focusedAccountId)
    : unlocked;
  const iconColor = theme.colors.text3;

  return (
    <div role="tree" aria-label="Folders" style={{ display: "flex", flexDirection: "column", gap: 1 }}>
      <OutboxRow
        selected={props.focusedMailboxId === OUTBOX_VIEW}
        onPress={() => useInboxStore.getState().setFocusedMailboxId(OUTBOX_VIEW, null)}
      />
      <div
        style={{
          padding: `${theme.spacing[12]}px ${theme.spacing[16]}px ${theme.spacing[4]}px`,
          fontSize: theme.typography.sizes.label,
          letterSpacing: 0.8,
          fontWeight: theme.typography.weights.semibold,
          color: theme.colors.text4,
        }}
      >
        FOLDERS
      </div>
      <SidebarRow
        label="All Folders"
        accessibilityLabel={expandedAll ? "All Folders, expanded" : "All Folders, collapsed"}
        onPress={toggleAll}
        icon={<span style={{ width: 14, fontSize: 10, color: iconColor }}>{expandedAll ? "▾" : "▸"}</span>}
      />
      {expandedAll
        ? trees.map((entry) => (
            <AccountTree
              key={entry.account.id}
              entry={entry}
              mailboxes={props.mailboxes}
              focusedMailboxId={props.focusedMailboxId}
              focusedAccountId={props.focusedAccountId}
              expandedFolderIds={expandedFolderIds}
              onSelectMailbox={props.onSelectMailbox}
              onToggleExpanded={toggleFolder}
              baseDepth={1}
              showHeader={trees.length > 1}
              layoutVersion={props.layoutVersion}
            />
          ))
        : null}
      {VIEW_ROWS.map(({ view, label, role, glyph }) => (
        <SidebarRow
          key={view}
          label={label}
          selected={props.focusedMailboxId === VIEW_IDS[view]}
          onPress={() => focusView(view)}
          icon={
            role ? (
              <FolderIcon role={role} size={16} color={iconColor} />
            ) : (
              <span aria-hidden style={{ width: 16, textAlign: "center", color: iconColor }}>
                {glyph}
              </span>
            )
          }
          trailing={role ? <UnreadCount count={aggregateUnread(props.mailboxes, role, excluded)} /> : null}
        />
      ))}
    </div>
  );
}
