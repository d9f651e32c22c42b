import {
  useFlaggedThreadCountAcrossAccounts,
  useFlaggedThreadsAcrossAccounts,
} from "../../../hooks/useMailReads";
import { useInboxStore } from "../../../stores/inboxStore";
import { FlaggedThreadsDock } from "./FlaggedThreadsDock";
import { PREVIEWS_DESKTOP } from "./flaggedThreadModel";

export interface FlaggedThreadsDockSlotProps {
  onOpenFocusAndReply(): void;
  onOpenPinned(): void;
}

/** The dock fed by the flagged-thread reads, opening threads through the store. */
export function FlaggedThreadsDockSlot({ onOpenFocusAndReply, onOpenPinned }: FlaggedThreadsDockSlotProps) {
  // The cards show a few previews and count the rest: reading every flagged
  // thread again after each flag change kept the count from painting quickly.
  const replyLater = useFlaggedThreadsAcrossAccounts("replyLater", { limit: PREVIEWS_DESKTOP }).rows;
  const pinned = useFlaggedThreadsAcrossAccounts("pinned", { limit: PREVIEWS_DESKTOP }).rows;
  const replyLaterTotal = useFlaggedThreadCountAcrossAccounts("replyLater").count;
  const pinnedTotal = useFlaggedThreadCountAcrossAccounts("pinned").count;
  return (
    <FlaggedThreadsDock
      replyLaterThreads={replyLater}
      pinnedThreads={pinned}
      replyLaterTotal={replyLaterTotal}
      pinnedTotal={pinnedTotal}
      onOpenFocusAndReply={onOpenFocusAndReply}
      onOpenPinned={onOpenPinned}
      onOpenThread={(accountId, threadId) => useInboxStore.getState().selectThread(accountId, threadId)}
    />
  );
}
