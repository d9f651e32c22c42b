import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";

type Register = (accountId: string, adapter: EmailAdapter) => void;
type Unregister = (accountId: string) => void;

let wiring: { register: Register; unregister: Unregister } | null = null;
const adapters = new Map<string, EmailAdapter>();
const registeredListeners = new Set<(accountId: string) => void>();

const NOT_WIRED = "AdapterRegistry not wired. Call registerAdapterRegistry() during app bootstrap.";

export function registerAdapterRegistry(register: Register, unregister: Unregister): void {
  wiring = { register, unregister };
}

export function hasAdapterRegistry(): boolean {
  return wiring !== null;
}

export function registerAdapter(accountId: string, adapter: EmailAdapter): void {
  if (!wiring) throw new Error(NOT_WIRED);
  wiring.register(accountId, adapter);
  for (const listener of [...registeredListeners]) listener(accountId);
}

/**
 * Called after each account's adapter is registered: work queued for an
 * account before its adapter existed (mail left in the outbox by the last
 * run) can start then rather than at its next timer.
 */
export function onAdapterRegistered(listener: (accountId: string) => void): () => void {
  registeredListeners.add(listener);
  return () => registeredListeners.delete(listener);
}

export function unregisterAdapter(accountId: string): void {
  if (!wiring) throw new Error(NOT_WIRED);
  wiring.unregister(accountId);
}

/** The live adapter of an account, or null; what the engine and the queues resolve. */
export function getAdapter(accountId: string): EmailAdapter | null {
  return adapters.get(accountId) ?? null;
}

/** The map the synchronisation wiring owns; only it writes here. */
export function adapterMap(): Map<string, EmailAdapter> {
  return adapters;
}
