import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import { registerShellSlot } from "../../../shells/shellSlots";
import { registerDropActions } from "../../../stores/inbox/dropActions";
import { useInboxStore } from "../../../stores/inboxStore";
import { CommandPaletteSlot } from "../../CommandPalette/CommandPalette";
import { Sidebar } from "./Sidebar";

/** Installs the sidebar and the command palette, and hands drops on folders to the store's moves. */
export function registerSidebarScreens(): void {
  registerShellSlot("sidebar", Sidebar);
  registerShellSlot("commandPalette", CommandPaletteSlot);
  registerDropActions({
    readMailbox: async (accountId, mailboxId) => {
      if (!hasDatabase()) return null;
      const row = await getDatabase().mailboxes.get(accountId, mailboxId);
      return row ? { accountId: row.accountId, role: row.role } : null;
    },
    moveEmailToMailbox: (emailId, target, accountId) =>
      useInboxStore.getState().moveEmailToMailbox(emailId, target, accountId),
    moveMailboxToParent: (mailboxId, parentId, accountId) =>
      useInboxStore.getState().moveMailboxToParent(mailboxId, parentId, accountId),
  });
}
