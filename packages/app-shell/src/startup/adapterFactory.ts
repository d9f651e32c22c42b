import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { quietSlot } from "@corvanta/core/platform/serviceRegistry";

/** Builds an account's mail adapter; the platform registers its factory. */
export type AdapterFactory = (account: StoredAccount) => Promise<EmailAdapter>;

const noFactory: AdapterFactory = (account) =>
  Promise.reject(new Error(`no adapter factory is registered for ${account.provider} accounts`));

const slot = quietSlot<AdapterFactory>("registerAdapterFactory", noFactory);

export const registerAdapterFactory = slot.register;
export const getAdapterFactory = slot.get;

/** The error an adapter factory throws for an account that exists but cannot be used here yet. */
export function isAccountLockedError(error: unknown): boolean {
  return error instanceof Error && error.name === "AccountLockedError";
}
