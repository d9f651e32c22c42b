import { useFlaggedThreadsAcrossAccounts } from "../../../hooks/useMailReads";
import { useInboxStore } from "../../../stores/inboxStore";
import { FlaggedThreadsDock } from "./FlaggedThreadsDock";

export interface FlaggedThreadsDockSlotProps {
  onOpenFocusAndReply(): void;
  onOpenPinned(): void;
}

/** The dock fed by the flagged-thread reads, opening threads through the store. */
export function FlaggedThreadsDockSlot({ onOpenFocusAndReply, onOpenPinned }: FlaggedThreadsDockSlotProps) {
  const replyLater = useFlaggedThreadsAcrossAccounts("replyLater").rows;
  const pinned = useFlaggedThreadsAcrossAccounts("pinned").rows;
  return (
    <FlaggedThreadsDock
      replyLaterThreads={replyLater}
      pinnedThreads={pinned}
      onOpenFocusAndReply={onOpenFocusAndReply}
      onOpenPinned={onOpenPinned}
      onOpenThread={(accountId, threadId) => useInboxStore.getState().selectThread(accountId, threadId)}
    />
  );
}
