import { create } from "zustand";

import { createAccountPrefsSlice } from "./inbox/accountPrefsSlice";
import type { InboxState } from "./inbox/inboxState";
import { createNavHistorySlice } from "./inbox/navHistorySlice";
import { createSettingsSlice } from "./inbox/settingsSlice";
import { createUiSlice } from "./inbox/uiSlice";

export type { InboxState };

/** The page's central store. */
export const useInboxStore = create<InboxState>()((...args) => ({
  ...createUiSlice(...args),
  ...createSettingsSlice(...args),
  ...createAccountPrefsSlice(...args),
  ...createNavHistorySlice(...args),
}));
