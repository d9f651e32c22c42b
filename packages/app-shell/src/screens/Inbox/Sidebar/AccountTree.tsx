import { useMemo } from "react";

import type { Mailbox } from "@corvanta/core/models/mailbox";
import { useTheme } from "@corvanta/ui/theme";

import { accountRootId, isValidEmailDropTarget } from "../../../lib/dropRules";
import { registerFolderRow, unregisterFolderRow } from "../../../lib/folderRowRegistry";
import { buildMailboxTree, flattenMailboxTree } from "../../../lib/mailboxTree";
import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import { FolderRow } from "./FolderRow";
import { useRowGeometry } from "./useRowGeometry";

export interface AccountTreeProps {
  entry: ConnectedAccount;
  mailboxes: readonly Mailbox[];
  focusedMailboxId: string | null;
  focusedAccountId: string | null;
  expandedFolderIds: Readonly<Record<string, true>>;
  onSelectMailbox(mailboxId: string, accountId: string): void;
  onToggleExpanded(mailboxId: string): void;
  baseDepth: number;
  showHeader?: boolean;
  layoutVersion: number;
}

function TreeHeader({
  entry,
  layoutVersion,
  draggedIsTopLevel,
}: {
  entry: ConnectedAccount;
  layoutVersion: number;
  draggedIsTopLevel: boolean;
}) {
  const theme = useTheme();
  const id = accountRootId(entry.account.id);
  const dragging = useInboxStore((state) => state.draggingMailboxId);
  const hovered = useInboxStore((state) => state.hoveredMailboxId === id);
  const header = useRowGeometry<HTMLDivElement>(
    (box) =>
      registerFolderRow({
        mailboxId: id,
        accountId: entry.account.id,
        role: null,
        top: box.top,
        height: box.height,
        left: box.left,
        width: box.width,
      }),
    () => unregisterFolderRow(id, entry.account.id),
    layoutVersion,
  );
  const underDrag = dragging !== null && hovered;
  return (
    <div
      ref={header}
      role="presentation"
      style={{
        display: "flex",
        alignItems: "center",
        justifyContent: "space-between",
        padding: `${theme.spacing[6]}px ${theme.spacing[12]}px ${theme.spacing[2]}px`,
        margin: `0 ${theme.spacing[6]}px`,
        borderRadius: theme.radius.md,
        fontSize: theme.typography.sizes.caption,
        fontWeight: theme.typography.weights.semibold,
        color: underDrag && !draggedIsTopLevel ? theme.colors.onAccent : theme.colors.text3,
        background: underDrag && !draggedIsTopLevel ? theme.colors.accent : "transparent",
      }}
    >
      <span style={{ overflow: "hidden", textOverflow: "ellipsis", whiteSpace: "nowrap" }}>
        {entry.account.displayName?.trim() || entry.account.email}
      </span>
      {underDrag && draggedIsTopLevel ? <span aria-label="Already at the top level">🚫</span> : null}
    </div>
  );
}

/** One account's folders as an indented tree, expanded where the user opened it. */
export function AccountTree(props: AccountTreeProps) {
  const { entry, mailboxes, expandedFolderIds, showHeader = true } = props;
  const accountId = entry.account.id;
  const hoveredId = useInboxStore((state) => state.hoveredMailboxId);
  const hoveredOwner = useInboxStore((state) => state.hoveredMailboxAccountId);
  const draggingFolder = useInboxStore((state) => state.draggingMailboxId);
  const draggingFolderOwner = useInboxStore((state) => state.draggingMailboxAccountId);
  const draggingEmails = useInboxStore((state) => state.draggingEmailIds);
  const emailSource = useInboxStore((state) => state.draggingEmailSourceAccountId);

  const rows = useMemo(
    () =>
      flattenMailboxTree(
        buildMailboxTree(mailboxes.filter((m) => m.accountId === accountId)),
        (node) => expandedFolderIds[node.mailbox.id] === true,
      ),
    [mailboxes, accountId, expandedFolderIds],
  );
  const extraDepth = showHeader ? props.baseDepth + 1 : 0;
  const anyDrag = draggingFolder !== null || draggingEmails !== null;
  const own = mailboxes.filter((m) => m.accountId === accountId);
  const dragged = own.find((m) => m.id === draggingFolder);
  const draggedIsTopLevel =
    dragged !== undefined && (dragged.parentId === null || !own.some((m) => m.id === dragged.parentId));

  return (
    <div role="group" aria-label={`Folders of ${entry.account.email}`}>
      {showHeader ? (
        <TreeHeader entry={entry} layoutVersion={props.layoutVersion} draggedIsTopLevel={draggedIsTopLevel} />
      ) : null}
      {rows.map(({ mailbox, depth, children }) => {
        const hovered = hoveredId === mailbox.id && (hoveredOwner === null || hoveredOwner === accountId);
        const isDraggedFolder =
          draggingFolder === mailbox.id && (draggingFolderOwner ?? accountId) === accountId;
        const emailDrag = draggingEmails !== null && emailSource !== null;
        const validForEmails = emailDrag && isValidEmailDropTarget(mailbox, emailSource);
        return (
          <FolderRow
            key={mailbox.id}
            mailbox={mailbox}
            selected={props.focusedMailboxId === mailbox.id && props.focusedAccountId === accountId}
            depth={depth + extraDepth}
            hasChildren={children.length > 0}
            expanded={expandedFolderIds[mailbox.id] === true}
            isDragHover={hovered && ((draggingFolder !== null && !isDraggedFolder) || validForEmails)}
            isDragging={isDraggedFolder}
            isAnyDrag={anyDrag}
            isInvalidDropTarget={hovered && emailDrag && !validForEmails}
            layoutVersion={props.layoutVersion}
            onPress={props.onSelectMailbox}
            onToggleExpanded={props.onToggleExpanded}
          />
        );
      })}
    </div>
  );
}
