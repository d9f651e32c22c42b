import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

export interface ViewportHydrationRequest {
  accountId: string;
  visibleIds: readonly string[];
  lookaheadIds: readonly string[];
}

/** Downloads the envelopes of placeholder rows as they come into view; built by the synchronisation wiring. */
export interface HydrationCoordinator {
  requestVisible(request: ViewportHydrationRequest): void;
  requestTap(request: { accountId: string; emailId: string }): void;
}

const slot = quietSlot<HydrationCoordinator | null>("registerHydrationCoordinator", null);

export const registerHydrationCoordinator = slot.register;
/** The coordinator, or null while none is registered (placeholders then wait for the walk). */
export const getHydrationCoordinator = slot.get;
