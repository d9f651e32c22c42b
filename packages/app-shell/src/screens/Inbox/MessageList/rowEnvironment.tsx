import { createContext, useContext, useMemo, type ReactNode } from "react";

import { resolveHour12 } from "@corvanta/core/utils/timePrefs";

import { useSenderAvatarInputs, type SenderAvatarInputs } from "../../../hooks/useSenderAvatar";
import { useInboxStore } from "../../../stores/inboxStore";

/**
 * What every row of a list reads from the stores, read once by the list: rows
 * mount and unmount by the dozen while the list scrolls, and each store
 * subscription of their own would be made and dropped with them.
 */
export interface RowState {
  hour12: boolean;
  /** More than one message is selected (touch rows then show their check marks). */
  multiSelected: boolean;
  /** The account whose messages are being dragged, and their ids. */
  draggingAccountId: string | null;
  draggingIds: readonly string[] | null;
}

const RowStateContext = createContext<RowState | null>(null);
// Apart from the rows' state: a picture arriving re-renders the avatars, not whole rows.
const AvatarInputsContext = createContext<SenderAvatarInputs | null>(null);

/** Reads the rows' state and avatar inputs for the rows rendered inside it. */
export function RowEnvironment({ children }: { children: ReactNode }) {
  const avatarInputs = useSenderAvatarInputs();
  const hour12 = useInboxStore((state) => resolveHour12(state.timeFormat));
  const multiSelected = useInboxStore((state) => state.selectedEmailIds.length > 1);
  const draggingAccountId = useInboxStore((state) => state.draggingEmailSourceAccountId);
  const draggingIds = useInboxStore((state) => state.draggingEmailIds);
  const rowState = useMemo(
    () => ({ hour12, multiSelected, draggingAccountId, draggingIds }),
    [hour12, multiSelected, draggingAccountId, draggingIds],
  );
  return (
    <RowStateContext.Provider value={rowState}>
      <AvatarInputsContext.Provider value={avatarInputs}>{children}</AvatarInputsContext.Provider>
    </RowStateContext.Provider>
  );
}

function required<T>(value: T | null): T {
  if (value === null) throw new Error("message rows render inside a RowEnvironment");
  return value;
}

export const useRowState = (): RowState => required(useContext(RowStateContext));

export const useRowAvatarInputs = (): SenderAvatarInputs => required(useContext(AvatarInputsContext));

/** Whether one of these messages of the account (a row's, or a thread's members) is being dragged. */
export function isDragged(state: RowState, accountId: string, emails: readonly { id: string }[]): boolean {
  const dragged = state.draggingIds;
  return (
    state.draggingAccountId === accountId && dragged !== null && emails.some(({ id }) => dragged.includes(id))
  );
}
