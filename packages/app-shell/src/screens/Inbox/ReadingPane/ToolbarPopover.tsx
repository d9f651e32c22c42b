import { runModifyLabels } from "@corvanta/core/sync/mutations/entryPoints";
import { hasMutationRunner } from "@corvanta/core/sync/mutations/runnerRegistry";

import { useMailboxesForAccount } from "../../../hooks/useMailReads";
import { useThreadLabels } from "../../../hooks/useThreadLabels";
import { useThreadRows } from "../../../hooks/useThreadData";
import { moveTargetCandidates } from "../../../lib/folderPicker";
import { openReplyCompose } from "../../../lib/reply/openReply";
import { useInboxStore } from "../../../stores/inboxStore";
import type { AnchorBox } from "./AnchoredPopover";
import { LabelsOverlay, MoveToOverlay } from "./FolderPickerOverlay";
import { OverflowMenu } from "./OverflowMenu";
import { SnoozeMenu } from "./SnoozeMenu";
import { isThreadMode, moveTo, trash, type ToolbarEmail } from "./toolbarActions";

export type ToolbarPopoverKind = "snooze" | "move" | "labels" | "overflow";

export interface ToolbarPopoverProps {
  kind: ToolbarPopoverKind;
  anchor: AnchorBox;
  email: ToolbarEmail & { isDraft: boolean };
  mailboxIds: readonly string[];
  onViewSource: (() => void) | undefined;
  onClose: () => void;
}

/** The popover one of the organize wells opened. */
export function ToolbarPopover(props: ToolbarPopoverProps) {
  const { kind, anchor, email, onClose } = props;
  if (kind === "snooze") return <SnoozeMenu email={email} anchor={anchor} onClose={onClose} />;
  if (kind === "move") return <MovePopover {...props} />;
  if (kind === "labels") return <LabelsPopover {...props} />;
  return (
    <OverflowMenu
      anchor={anchor}
      onViewSource={props.onViewSource}
      onDelete={() => trash(email, email.isDraft)}
      onReply={(mode) => void openReplyCompose(email.id, email.accountId, mode)}
      onClose={onClose}
    />
  );
}

function MovePopover({ anchor, email, mailboxIds, onClose }: ToolbarPopoverProps) {
  const { mailboxes } = useMailboxesForAccount(email.accountId);
  return (
    <MoveToOverlay
      folders={moveTargetCandidates(mailboxes, mailboxIds)}
      allFolders={mailboxes}
      anchor={anchor}
      onClose={onClose}
      onSelect={(mailboxId) => {
        onClose();
        moveTo(email, mailboxId);
      }}
    />
  );
}

/** In thread mode the labels of every message of the thread, else of the shown one. */
function LabelsPopover({ anchor, email, onClose }: ToolbarPopoverProps) {
  const threadMode = useInboxStore((state) => isThreadMode(state, email));
  const { rows } = useThreadRows(email.accountId, threadMode ? email.threadId : "");
  const emailIds = threadMode && rows.length > 0 ? rows.map((row) => row.id) : [email.id];
  const { assignable, memberLabelIds } = useThreadLabels(email.accountId, emailIds);
  return (
    <LabelsOverlay
      labels={assignable}
      memberLabelIds={memberLabelIds}
      anchor={anchor}
      onClose={onClose}
      onToggle={(mailboxId, checked) => {
        if (!hasMutationRunner()) return;
        void runModifyLabels({
          accountId: email.accountId,
          emailIds,
          addMailboxIds: checked ? [mailboxId] : [],
          removeMailboxIds: checked ? [] : [mailboxId],
        }).catch((error: unknown) => console.warn("[reading-pane] label change failed:", error));
      }}
    />
  );
}
