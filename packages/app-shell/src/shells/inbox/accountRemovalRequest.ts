import { create } from "zustand";

import type { PendingRemoval } from "./RemoveAccountDialog";

/**
 * The account waiting for the user's confirmation before it is removed. The
 * account row's context menu asks here; the inbox shell shows the dialog.
 */
export const useAccountRemovalRequest = create<{ pending: PendingRemoval | null }>()(() => ({
  pending: null,
}));

export function requestAccountRemoval(account: PendingRemoval): void {
  useAccountRemovalRequest.setState({ pending: account });
}

export function clearAccountRemovalRequest(): void {
  useAccountRemovalRequest.setState({ pending: null });
}
