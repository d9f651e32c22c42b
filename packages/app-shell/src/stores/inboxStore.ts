import { create } from "zustand";

import { createAccountEditsSlice } from "./inbox/accountEditsSlice";
import { createAccountHandoffSlice } from "./inbox/accountHandoffSlice";
import { createAccountPrefsSlice } from "./inbox/accountPrefsSlice";
import { createAccountRegistrySlice } from "./inbox/accountRegistrySlice";
import { createInboxStoreCacheSlice } from "./inbox/cacheSlice";
import { createComposeSlice } from "./inbox/composeSlice";
import { createFocusSlice } from "./inbox/focusSlice";
import type { InboxState } from "./inbox/inboxState";
import { createInboxStoreMailboxSlice } from "./inbox/mailboxSlice";
import { createNavHistorySlice } from "./inbox/navHistorySlice";
import { createSettingsSlice } from "./inbox/settingsSlice";
import { createTriageSlice } from "./inbox/triage/triageSlice";
import { createUiSlice } from "./inbox/uiSlice";
import { createAccountRemovalSlice } from "./inbox/removal/accountRemovalSlice";

export type { InboxState };

/**
 * The page's central store: accounts and their adapters, focus and
 * selection, the inbox's transient surfaces and the settings mirror. Message
 * and folder lists are not here: the query hooks read them from the database.
 * Later parts override earlier ones of the same name.
 */
export const useInboxStore = create<InboxState>()((...args) => ({
  ...createAccountPrefsSlice(...args),
  ...createInboxStoreCacheSlice(...args),
  ...createUiSlice(...args),
  ...createSettingsSlice(...args),
  ...createInboxStoreMailboxSlice(...args),
  ...createNavHistorySlice(...args),
  ...createAccountRegistrySlice(...args),
  ...createAccountEditsSlice(...args),
  ...createAccountHandoffSlice(...args),
  ...createFocusSlice(...args),
  ...createTriageSlice(...args),
  ...createComposeSlice(...args),
  ...createAccountRemovalSlice(...args),
}));

/** The store's state before anything happened, for sign-out and tests. */
export const inboxStoreInitialState: InboxState = useInboxStore.getState();
