import { useCommand } from "../../../shortcuts/useCommand";
import { useInboxStore } from "../../../stores/inboxStore";
import {
  archiveCommand,
  moveAgainCommand,
  nextUnreadCommand,
  replyCommand,
  toggleReadCommand,
  toggleStarCommand,
  toggleThreadFlagCommand,
  trashCommand,
  undoCommand,
} from "./mailCommands";

const run = (label: string, task: () => Promise<void>) => () => {
  task().catch((error: unknown) => console.warn(`[inbox-shell] ${label} failed:`, error));
};

/**
 * The keyboard's mail commands, acting on the current selection through the
 * store. The thread flags toggle only in the inbox view: the full-pane views
 * take bare letters as typing.
 */
export function useMailCommands({ inboxViewIsDefault }: { inboxViewIsDefault: boolean }): void {
  useCommand("mail.trash", run("trash", trashCommand));
  useCommand("mail.archive", run("archive", archiveCommand));
  useCommand("mail.new", () => useInboxStore.getState().openCompose());
  useCommand(
    "mail.reply",
    run("reply", () => replyCommand("reply")),
  );
  useCommand(
    "mail.replyAll",
    run("reply all", () => replyCommand("replyAll")),
  );
  useCommand(
    "mail.forward",
    run("forward", () => replyCommand("forward")),
  );
  useCommand("mail.nextUnread", run("next unread", nextUnreadCommand));
  useCommand("mail.toggleRead", run("toggle read", toggleReadCommand));
  useCommand("mail.toggleStar", run("toggle star", toggleStarCommand));
  useCommand("mail.moveToFolderAgain", run("move again", moveAgainCommand));
  useCommand(
    "mail.toggleReplyLater",
    run("reply later", () => toggleThreadFlagCommand("replyLater")),
    {
      when: () => inboxViewIsDefault,
    },
  );
  useCommand(
    "mail.togglePinned",
    run("pin", () => toggleThreadFlagCommand("pinned")),
    {
      when: () => inboxViewIsDefault,
    },
  );
  useCommand("mail.undo", undoCommand);
}
