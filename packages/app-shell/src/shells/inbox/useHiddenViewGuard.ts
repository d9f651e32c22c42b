import { useEffect } from "react";

import { useInboxStore } from "../../stores/inboxStore";

const UNIFIED_INBOX_VIEW = "__view__all-inboxes";

/** A focus restored onto a view the user has since hidden moves to the unified inbox. */
export function useHiddenViewGuard(): void {
  const onHiddenView = useInboxStore(
    (state) =>
      (state.focusedMailboxId === "__view__calendar" && !state.showCalendar) ||
      (state.focusedMailboxId === "__view__contacts" && !state.showContacts),
  );
  useEffect(() => {
    if (onHiddenView) useInboxStore.getState().setFocusedMailboxId(UNIFIED_INBOX_VIEW, null);
  }, [onHiddenView]);
}
