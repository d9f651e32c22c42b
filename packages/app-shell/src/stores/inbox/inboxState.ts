import type { AccountPrefsSlice } from "./accountPrefsSlice";
import type { NavHistorySlice } from "./navHistorySlice";
import type { SettingsSlice } from "./settingsSlice";
import type { UiSlice } from "./uiSlice";

export type InboxState = SettingsSlice & UiSlice & NavHistorySlice & AccountPrefsSlice;
