import { useRef } from "react";

import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { useFocusTrap } from "@corvanta/ui/components";
import { useTheme } from "@corvanta/ui/theme";

import { useModalEscape } from "../../shortcuts/useCommand";
import { useInboxStore } from "../../stores/inboxStore";
import { Onboarding } from "../Onboarding";

/** Above the menus and their prompts, below the first-account card and the toast. */
export const ADD_ACCOUNT_OVERLAY_Z = 1200;

const close = () => useInboxStore.getState().setShowAddAccount(false);

/** The new account joins the inbox: the store's add closes the overlay and starts its first sync. */
function accountAdded(account: StoredAccount, adapter: EmailAdapter | null): void {
  const store = useInboxStore.getState();
  if (adapter === null) {
    store.addCalendarOnlyAccount(account);
    store.setShowAddAccount(false);
    return;
  }
  void store.addAccount(account, adapter);
}

/**
 * Adding another account from inside the inbox: onboarding's provider picker
 * and sign-in forms over the whole window, while the store's `showAddAccount`
 * is set. Escape and "← Cancel" close it.
 */
export function AddAccountOverlay() {
  const theme = useTheme();
  const open = useInboxStore((state) => state.showAddAccount);
  const layer = useRef<HTMLDivElement>(null);
  useModalEscape(open, close);
  useFocusTrap(layer, open);
  if (!open) return null;
  return (
    <div
      ref={layer}
      role="dialog"
      aria-modal
      aria-label="Add account"
      tabIndex={-1}
      style={{
        position: "fixed",
        inset: 0,
        zIndex: ADD_ACCOUNT_OVERLAY_Z,
        display: "flex",
        flexDirection: "column",
        background: theme.colors.bg,
      }}
    >
      <Onboarding compact onCancel={close} onAccountAdded={accountAdded} />
    </div>
  );
}
