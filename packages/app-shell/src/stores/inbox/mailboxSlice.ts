import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { Mailbox } from "@corvanta/core/models/mailbox";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";
import type { MailboxRow } from "@corvanta/database/repositories/mailboxRepo";

import { findEntry } from "./accountRegistryModel";
import type { InboxSliceCreator } from "./sliceTypes";

export interface MailboxSlice {
  refreshMailboxes(): Promise<void>;
  refreshMailboxesForAccount(accountId: string): Promise<void>;
  createMailbox(name: string, parentId?: string | null, accountId?: string | null): Promise<void>;
  renameMailbox(id: string, newName: string, accountId?: string | null): Promise<void>;
  deleteMailbox(id: string, accountId?: string | null): Promise<void>;
  /** Without an account, the focused folder's account is meant. */
  moveMailboxToParent(id: string, newParentId: string | null, accountId?: string | null): Promise<void>;
}

export const MOVE_INTO_OWN_SUBFOLDER = "Cannot move a folder into one of its own subfolders.";
export const MOVE_FOLDERS_UNSUPPORTED = "This account's provider doesn't support moving folders.";

export function mailboxToRow(mailbox: Mailbox, accountId: string): MailboxRow {
  return {
    accountId,
    id: mailbox.id,
    name: mailbox.name,
    role: mailbox.role,
    parentId: mailbox.parentId,
    unreadCount: mailbox.unreadCount,
    totalCount: mailbox.totalCount,
    sortOrder: 0,
    providerData: (mailbox.providerData as Record<string, unknown> | undefined) ?? null,
  };
}

/** Whether `candidateParent` is `folderId` or lies below it, walking up the stored parents. */
export function isSelfOrDescendant(
  mailboxes: readonly Pick<MailboxRow, "id" | "parentId">[],
  folderId: string,
  candidateParent: string,
): boolean {
  const parentOf = new Map(mailboxes.map((m) => [m.id, m.parentId]));
  const seen = new Set<string>();
  let current: string | null | undefined = candidateParent;
  while (current != null && !seen.has(current)) {
    if (current === folderId) return true;
    seen.add(current);
    current = parentOf.get(current);
  }
  return false;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Folder operations: the provider first, then the account's stored folders rewritten from its list. */
export const createInboxStoreMailboxSlice: InboxSliceCreator<MailboxSlice> = (set, get) => {
  async function rewrite(accountId: string, adapter: EmailAdapter): Promise<void> {
    const mailboxes = await adapter.getMailboxes();
    if (!hasDatabase()) return;
    await getDatabase().mailboxes.replaceForAccount(
      accountId,
      mailboxes.map((mailbox) => mailboxToRow(mailbox, accountId)),
    );
  }

  const toastError = (error: unknown) => get().pushToast({ message: messageOf(error), kind: "error" });

  /** The account acted on and its adapter (the active one when the account has none). */
  const target = (accountId: string | null | undefined) => {
    const state = get();
    const id = accountId || state.focusedAccountIdOfMailbox;
    const entry = id ? findEntry(state.accounts, id) : undefined;
    return { accountId: id ?? null, adapter: entry?.adapter ?? state.adapter };
  };

  const refreshAfter = async (accountId: string | null) => {
    const id = accountId ?? get().account?.id ?? null;
    const adapter = id ? (findEntry(get().accounts, id)?.adapter ?? null) : null;
    if (id && adapter) await rewrite(id, adapter);
  };

  return {
    refreshMailboxes: async () => {
      const { account, adapter } = get();
      if (!account || !adapter) return;
      try {
        await rewrite(account.id, adapter);
      } catch (error) {
        toastError(error);
      }
    },

    refreshMailboxesForAccount: async (accountId) => {
      const entry = findEntry(get().accounts, accountId);
      if (!entry?.adapter || entry.locked) return;
      try {
        await rewrite(accountId, entry.adapter);
      } catch (error) {
        console.warn(`[inboxStore] refreshing the folders of ${accountId} failed:`, error);
      }
    },

    createMailbox: async (name, parentId, accountId) => {
      const resolved = target(accountId ?? get().focusedAccountIdOfMailbox ?? get().account?.id);
      if (!resolved.adapter?.createMailbox) return;
      try {
        await resolved.adapter.createMailbox(name, parentId ?? null);
        await refreshAfter(resolved.accountId);
      } catch (error) {
        toastError(error);
      }
    },

    renameMailbox: async (id, newName, accountId) => {
      const resolved = target(accountId);
      if (!resolved.adapter?.renameMailbox) return;
      try {
        await resolved.adapter.renameMailbox(id, newName);
        if (resolved.accountId) await refreshAfter(resolved.accountId);
      } catch (error) {
        toastError(error);
      }
    },

    deleteMailbox: async (id, accountId) => {
      const resolved = target(accountId);
      const adapter = resolved.adapter;
      if (!adapter?.deleteMailbox) return;
      const owner = resolved.accountId;
      const previous = { id: get().focusedMailboxId, accountId: get().focusedAccountIdOfMailbox };
      try {
        if (owner && previous.id === id && previous.accountId === owner) {
          const inbox = hasDatabase() ? await getDatabase().mailboxes.findByRole(owner, "inbox") : null;
          set({
            focusedMailboxId: inbox?.id ?? null,
            focusedAccountIdOfMailbox: inbox ? owner : null,
            selectedEmailId: null,
            selectedEmailIds: [],
            selectionAnchorId: null,
          });
        }
        await adapter.deleteMailbox(id);
        if (owner) await refreshAfter(owner);
      } catch (error) {
        set({ focusedMailboxId: previous.id, focusedAccountIdOfMailbox: previous.accountId });
        toastError(error);
      }
    },

    moveMailboxToParent: async (id, newParentId, owner) => {
      const accountId = owner || (get().focusedAccountIdOfMailbox ?? get().account?.id ?? null);
      const adapter = accountId ? (findEntry(get().accounts, accountId)?.adapter ?? null) : null;
      if (!accountId || !adapter) {
        console.warn(`[inboxStore] moving folder ${id}: no account or adapter`);
        return;
      }
      try {
        if (newParentId !== null) {
          const stored = hasDatabase() ? await getDatabase().mailboxes.listForAccount(accountId) : [];
          if (isSelfOrDescendant(stored, id, newParentId)) {
            get().pushToast({ message: MOVE_INTO_OWN_SUBFOLDER, kind: "error" });
            return;
          }
        }
        if (!adapter.moveMailbox) {
          get().pushToast({ message: MOVE_FOLDERS_UNSUPPORTED, kind: "error" });
          return;
        }
        await adapter.moveMailbox(id, newParentId);
        await rewrite(accountId, adapter);
      } catch (error) {
        toastError(error);
      }
    },
  };
};
