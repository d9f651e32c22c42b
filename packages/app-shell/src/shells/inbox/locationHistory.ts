import { sameLocation, type NavLocation } from "../../stores/inbox/navHistorySlice";
import type { InboxState } from "../../stores/inboxStore";

export type InboxView = NavLocation["inboxView"];

export interface HistoryStore {
  getState(): InboxState;
  setState(patch: Partial<InboxState>): void;
}

export function currentLocation(state: InboxState, inboxView: InboxView): NavLocation {
  return {
    focusedMailboxId: state.focusedMailboxId,
    focusedAccountId: state.focusedAccountIdOfMailbox,
    selectedEmailId: state.selectedEmailId,
    selectedThreadId: state.selectedThreadId,
    selectedThreadAccountId: state.selectedThreadAccountId,
    inboxView,
  };
}

/**
 * Records location changes and applies Back and Forward; one per shell mount.
 * A location that Back or Forward just applied is not recorded again, so the
 * history never bounces between the last two places.
 */
export class LocationHistory {
  private previous: NavLocation | null = null;
  private justApplied: NavLocation | null = null;

  constructor(
    private readonly store: HistoryStore,
    private readonly setInboxView: (view: InboxView) => void,
  ) {}

  /** Called after every change of the current location. */
  observe(location: NavLocation): void {
    const previous = this.previous;
    this.previous = location;
    const applied = this.justApplied;
    this.justApplied = null;
    if (!previous || sameLocation(previous, location)) return;
    if (applied && sameLocation(applied, location)) return;
    this.store.getState().recordNavLocation(previous);
  }

  back(current: NavLocation): void {
    const target = this.store.getState().popNavBack(current);
    if (target) this.apply(target);
  }

  forward(current: NavLocation): void {
    const target = this.store.getState().popNavForward(current);
    if (target) this.apply(target);
  }

  private apply(location: NavLocation): void {
    this.justApplied = location;
    const store = this.store.getState();
    store.setNavApplying(true);
    try {
      store.setFocusedMailboxId(location.focusedMailboxId, location.focusedAccountId);
      store.setSelectedEmailId(location.selectedEmailId);
      // Written directly: re-resolving the thread would select its newest message instead.
      const { selectedThreadId, selectedThreadAccountId } = location;
      const refs =
        selectedThreadId && selectedThreadAccountId
          ? [{ accountId: selectedThreadAccountId, threadId: selectedThreadId }]
          : [];
      this.store.setState({ selectedThreadId, selectedThreadAccountId, selectedThreadRefs: refs });
      this.setInboxView(location.inboxView);
    } finally {
      store.setNavApplying(false);
    }
  }
}
