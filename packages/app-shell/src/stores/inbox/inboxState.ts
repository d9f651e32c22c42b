import type { AccountEditsSlice } from "./accountEditsSlice";
import type { AccountHandoffSlice } from "./accountHandoffSlice";
import type { AccountPrefsSlice } from "./accountPrefsSlice";
import type { AccountRegistrySlice } from "./accountRegistrySlice";
import type { CacheSlice } from "./cacheSlice";
import type { ComposeSlice } from "./composeSlice";
import type { FocusSlice } from "./focusSlice";
import type { MailboxSlice } from "./mailboxSlice";
import type { NavHistorySlice } from "./navHistorySlice";
import type { SettingsSlice } from "./settingsSlice";
import type { TriageSlice } from "./triage/triageSlice";
import type { UiSlice } from "./uiSlice";
import type { AccountRemovalSlice } from "./removal/accountRemovalSlice";

export type InboxState = AccountPrefsSlice &
  CacheSlice &
  UiSlice &
  SettingsSlice &
  MailboxSlice &
  NavHistorySlice &
  AccountRegistrySlice &
  AccountEditsSlice &
  AccountHandoffSlice &
  FocusSlice &
  TriageSlice &
  ComposeSlice &
  AccountRemovalSlice;
