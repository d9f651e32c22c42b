import type { InboxSliceCreator } from "./sliceTypes";

export const NAV_HISTORY_MAX = 50;

/** One place in the back and forward history: a mailbox or view and what is selected in it. */
export interface NavLocation {
  focusedMailboxId: string | null;
  focusedAccountId: string | null;
  selectedEmailId: string | null;
  selectedThreadId: string | null;
  selectedThreadAccountId: string | null;
  inboxView: "inbox" | "focusAndReply" | "pinned";
}

export function sameLocation(a: NavLocation, b: NavLocation): boolean {
  return (
    a.focusedMailboxId === b.focusedMailboxId &&
    a.focusedAccountId === b.focusedAccountId &&
    a.selectedEmailId === b.selectedEmailId &&
    a.selectedThreadId === b.selectedThreadId &&
    a.selectedThreadAccountId === b.selectedThreadAccountId &&
    a.inboxView === b.inboxView
  );
}

export interface NavHistorySlice {
  /** Newest last. */
  navBack: readonly NavLocation[];
  navForward: readonly NavLocation[];
  navApplying: boolean;
  recordNavLocation(previous: NavLocation): void;
  popNavBack(current: NavLocation): NavLocation | null;
  popNavForward(current: NavLocation): NavLocation | null;
  setNavApplying(applying: boolean): void;
}

export const createNavHistorySlice: InboxSliceCreator<NavHistorySlice> = (set, get) => ({
  navBack: [],
  navForward: [],
  navApplying: false,
  recordNavLocation: (previous) => {
    // Applying a Back changes exactly what the recorder watches: recording
    // then would make Back bounce between two places.
    const { navApplying, navBack } = get();
    if (navApplying) return;
    const newest = navBack[navBack.length - 1];
    if (newest && sameLocation(newest, previous)) return;
    set({ navBack: [...navBack, previous].slice(-NAV_HISTORY_MAX), navForward: [] });
  },
  popNavBack: (current) => {
    const { navBack, navForward } = get();
    const target = navBack[navBack.length - 1];
    if (!target) return null;
    set({ navBack: navBack.slice(0, -1), navForward: [...navForward, current].slice(-NAV_HISTORY_MAX) });
    return target;
  },
  popNavForward: (current) => {
    const { navBack, navForward } = get();
    const target = navForward[navForward.length - 1];
    if (!target) return null;
    set({ navForward: navForward.slice(0, -1), navBack: [...navBack, current].slice(-NAV_HISTORY_MAX) });
    return target;
  },
  setNavApplying: (applying) => set({ navApplying: applying }),
});
