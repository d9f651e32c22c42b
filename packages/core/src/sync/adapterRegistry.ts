import type { EmailAdapter } from "../adapters/emailAdapter";
import { noteRegistration } from "../platform/serviceRegistry";

export type RegisterAdapter = (accountId: string, adapter: EmailAdapter) => void;
export type UnregisterAdapter = (accountId: string) => void;

const NOT_WIRED = "AdapterRegistry not wired. Call registerAdapterRegistry() during app bootstrap.";

let wired: { register: RegisterAdapter; unregister: UnregisterAdapter } | null = null;

/** Start-up hands over where live adapters are kept (the sync engine's lookup). */
export function registerAdapterRegistry(register: RegisterAdapter, unregister: UnregisterAdapter): void {
  wired = { register, unregister };
  noteRegistration("registerAdapterRegistry");
}

export const hasAdapterRegistry = (): boolean => wired !== null;

export function registerAdapter(accountId: string, adapter: EmailAdapter): void {
  if (!wired) throw new Error(NOT_WIRED);
  wired.register(accountId, adapter);
}

export function unregisterAdapter(accountId: string): void {
  if (!wired) throw new Error(NOT_WIRED);
  wired.unregister(accountId);
}

/** Tests and sign-out start from an unwired registry. */
export function resetAdapterRegistry(): void {
  wired = null;
}
