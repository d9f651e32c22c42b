import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { ContextMenu } from "../../../components/ContextMenu";
import { PromptDialog } from "../../../components/PromptDialog";
import { ToastStack } from "../../../components/ToastStack";
import { FolderDragGhost, folderDropForbidden } from "../../../shells/inbox/FolderDragGhost";
import { useInboxStore } from "../../../stores/inboxStore";
import { useMailboxes } from "../../../hooks/useMailboxes";
import { useConfirmRequestStore } from "./confirmRequest";

function MenuConfirm() {
  const request = useConfirmRequestStore((state) => state.request);
  const settle = useConfirmRequestStore((state) => state.settle);
  return (
    <ConfirmDialog
      visible={request !== null}
      title={request?.title ?? ""}
      body={request?.body}
      confirmLabel={request?.confirmLabel ?? "OK"}
      confirmVariant="destructive"
      onConfirm={() => settle(true)}
      onCancel={() => settle(false)}
    />
  );
}

/** The ghost of a dragged folder; refused spots show as forbidden. */
function FolderGhost() {
  const id = useInboxStore((state) => state.draggingMailboxId);
  const owner = useInboxStore((state) => state.draggingMailboxAccountId);
  const position = useInboxStore((state) => state.dragPosition);
  const hovered = useInboxStore((state) => state.hoveredMailboxId);
  const { mailboxes } = useMailboxes();
  const folder = mailboxes.find((m) => m.id === id && (owner === null || m.accountId === owner));
  if (!folder || !position) return null;
  const dragged = { id: folder.id, name: folder.name, parentId: folder.parentId };
  return (
    <FolderDragGhost
      folder={dragged}
      x={position.x}
      y={position.y}
      forbidden={folderDropForbidden(dragged, hovered)}
    />
  );
}

/** The inbox's window-wide layers: the menu, the prompt, the menus' confirmations, the toast and the drag ghost. */
export function InboxOverlays() {
  return (
    <>
      <FolderGhost />
      <ContextMenu />
      <PromptDialog />
      <MenuConfirm />
      <ToastStack />
    </>
  );
}
