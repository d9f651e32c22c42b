import { loudSlot } from "./serviceRegistry";

/**
 * Where the page keeps secrets (the credential store on the desktop).
 * `get` answers null for "no entry"; a failure to read rejects, so callers
 * never mistake an unreadable store for an empty one.
 */
export interface SecretStorage {
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
}

const slot = loudSlot<SecretStorage>("Secret storage", "registerSecretStorage");

export const registerSecretStorage = slot.register;
export const getSecretStorage = slot.get;
export const hasSecretStorage = slot.has;
