import { ActionMenuRow, ActionMenuSeparator } from "../../../components";
import type { ReplyMode } from "../../../lib/reply/buildReplyDraft";
import { useCommandChord } from "../../../shortcuts/useCommand";
import { AnchoredPopover, type AnchorBox } from "./AnchoredPopover";

export interface OverflowMenuProps {
  anchor: AnchorBox;
  onViewSource: (() => void) | undefined;
  onDelete: () => void;
  onReply: (mode: ReplyMode) => void;
  onClose: () => void;
}

/** The toolbar's "Actions" menu; hints come from the effective key bindings. */
export function OverflowMenu({ anchor, onViewSource, onDelete, onReply, onClose }: OverflowMenuProps) {
  const hint = (chord: string | null) => (chord ? { shortcut: chord } : {});
  const reply = useCommandChord("mail.reply");
  const replyAll = useCommandChord("mail.replyAll");
  const forward = useCommandChord("mail.forward");
  const source = useCommandChord("mail.viewSource");
  const trash = useCommandChord("mail.trash");
  const run = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <AnchoredPopover anchor={anchor} width={240} role="menu" label="More actions" onClose={onClose}>
      <ActionMenuRow label="Reply" onPress={run(() => onReply("reply"))} {...hint(reply)} />
      <ActionMenuRow label="Reply to all" onPress={run(() => onReply("replyAll"))} {...hint(replyAll)} />
      <ActionMenuRow label="Forward" onPress={run(() => onReply("forward"))} {...hint(forward)} />
      <ActionMenuSeparator />
      <ActionMenuRow
        label="Show raw message"
        disabled={!onViewSource}
        onPress={run(() => onViewSource?.())}
        {...hint(source)}
      />
      <ActionMenuSeparator />
      <ActionMenuRow label="Delete" destructive onPress={run(onDelete)} {...hint(trash)} />
    </AnchoredPopover>
  );
}
