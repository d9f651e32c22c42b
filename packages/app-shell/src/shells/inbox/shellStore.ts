import type { InboxState } from "../../stores/inboxStore";

/**
 * The store fields the shell reads that later screens add (compose); absent
 * until they land, and then read through here.
 */
interface LaterFields {
  compose?: unknown;
  minimizeCompose?: () => Promise<unknown>;
}

const later = (state: InboxState): LaterFields => state as InboxState & LaterFields;

export const composeOf = (state: InboxState): unknown => later(state).compose ?? null;

export const minimizeCompose = (state: InboxState): Promise<unknown> =>
  later(state).minimizeCompose?.() ?? Promise.resolve();

export function removeAccount(state: InboxState, accountId: string): void {
  void Promise.resolve(state.removeAccount(accountId)).catch((error: unknown) =>
    console.warn("[inbox-shell] removeAccount failed:", error),
  );
}
