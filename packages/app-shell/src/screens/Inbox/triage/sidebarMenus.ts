import type { Mailbox } from "@corvanta/core/models/mailbox";
import { providerCanPurge } from "@corvanta/core/mail/providers";

import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import type { InboxState } from "../../../stores/inbox/inboxState";
import type { ContextMenuEntry } from "../../../stores/inbox/uiTypes";
import type { PendingRemoval } from "../../../shells/inbox/RemoveAccountDialog";
import { hasShellSlot } from "../../../shells/shellSlots";
import { useConfirmRequestStore } from "./confirmRequest";

export type { PendingRemoval };

const RECONNECTABLE_PROVIDERS = new Set(["google", "microsoft", "fastmail"]);

/** The account row's menu. */
export function buildAccountMenu(
  state: InboxState,
  entry: ConnectedAccount,
  requestRemoval: (pending: PendingRemoval) => void,
): ContextMenuEntry[] {
  const { account } = entry;
  const entries: ContextMenuEntry[] = [
    {
      label: "Rename…",
      onSelect: () =>
        state.openPrompt({
          title: "Rename Account",
          label: `New account name for ${account.email}`,
          initialValue: account.displayName ?? "",
          submitLabel: "Rename",
          onSubmit: (name) => state.renameAccount(account.id, name),
        }),
    },
  ];
  if (hasShellSlot("settings")) {
    entries.push({ label: "Account settings…", onSelect: () => state.openAccountSettings(account.id) });
  }
  if (RECONNECTABLE_PROVIDERS.has(account.provider)) {
    entries.push(
      { kind: "separator" },
      { label: "Reconnect…", onSelect: () => state.startReconnect(account.id) },
    );
  }
  entries.push(
    { kind: "separator" },
    {
      label: "Remove account",
      destructive: true,
      onSelect: () =>
        requestRemoval({ id: account.id, displayName: account.displayName ?? "", email: account.email }),
    },
  );
  return entries;
}

/** Focuses the folder so its progress and the completion toast show, then empties it. */
function emptyFolder(state: InboxState, mailbox: Mailbox, label: "Trash" | "Spam"): void {
  const count = mailbox.totalCount;
  useConfirmRequestStore.getState().ask({
    title: `Empty ${label}?`,
    body: `${count} ${count === 1 ? "message" : "messages"} in “${mailbox.name}” will be deleted permanently. This cannot be undone.`,
    confirmLabel: `Empty ${label}`,
    onConfirm: () => {
      state.setFocusedMailboxId(mailbox.id, mailbox.accountId);
      state
        .permanentlyDeleteAllInMailbox(mailbox.accountId, mailbox.id)
        .catch((error: unknown) => console.warn("[inbox-shell] emptying a folder failed:", error));
    },
  });
}

/** The folder row's menu; role folders get only creation and emptying. */
export function buildFolderMenu(
  state: InboxState,
  mailbox: Mailbox,
  accountMailboxes: readonly Mailbox[],
  entry: ConnectedAccount | undefined,
  at: { x: number; y: number },
): ContextMenuEntry[] {
  const hasRole = mailbox.role !== null;
  const entries: ContextMenuEntry[] = [
    {
      label: "New Folder…",
      onSelect: () =>
        state.openPrompt({
          title: "New Folder",
          label: hasRole ? "Create a new top-level folder" : `Create a new folder inside "${mailbox.name}"`,
          initialValue: "",
          submitLabel: "Create",
          onSubmit: (name) => state.createMailbox(name, hasRole ? null : mailbox.id, mailbox.accountId),
        }),
    },
  ];
  const canPurge = entry ? providerCanPurge(entry.account.provider) : false;
  if (mailbox.role === "trash" && mailbox.totalCount > 0 && canPurge) {
    entries.push({
      label: "Empty Trash",
      destructive: true,
      onSelect: () => emptyFolder(state, mailbox, "Trash"),
    });
  }
  if (mailbox.role === "spam" && mailbox.totalCount > 0) {
    entries.push({
      label: "Empty Spam",
      destructive: true,
      onSelect: () => emptyFolder(state, mailbox, "Spam"),
    });
  }
  if (hasRole) return entries;

  entries.push({
    label: "Rename…",
    onSelect: () =>
      state.openPrompt({
        title: "Rename Folder",
        label: `New name for "${mailbox.name}"`,
        initialValue: mailbox.name,
        submitLabel: "Rename",
        onSubmit: (name) => state.renameMailbox(mailbox.id, name, mailbox.accountId),
      }),
  });
  const canMove = typeof entry?.adapter?.moveMailbox === "function";
  if (canMove && mailbox.parentId !== null) {
    entries.push({
      label: "Move to Top Level",
      onSelect: () => void state.moveMailboxToParent(mailbox.id, null, mailbox.accountId),
    });
  }
  const destinations = accountMailboxes.filter(
    (m) => m.role === null && m.id !== mailbox.id && m.parentId !== mailbox.id,
  );
  if (canMove && destinations.length > 0) {
    entries.push({
      label: "Move Into…",
      shortcut: "›",
      onSelect: () =>
        state.openContextMenu({
          x: at.x + 10,
          y: at.y + 10,
          items: destinations.map((target) => ({
            label: target.name,
            onSelect: () => void state.moveMailboxToParent(mailbox.id, target.id, mailbox.accountId),
          })),
        }),
    });
  }
  entries.push({
    label: "Delete Folder",
    destructive: true,
    onSelect: () => void state.deleteMailbox(mailbox.id, mailbox.accountId),
  });
  return entries;
}
