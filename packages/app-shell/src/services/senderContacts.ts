import type { SaveTarget } from "../lib/saveSender";

/** What saving a sender needs of the contacts store. */
export interface SenderContacts {
  /** Whether the address (lower-cased) is already a contact of the account. */
  exists(accountId: string, address: string): Promise<boolean>;
  save(target: SaveTarget, from: { email: string; displayName: string | null }): Promise<"exists" | "saved">;
}

let contacts: SenderContacts | null = null;

/** Installed by the contacts subsystem; without it the save controls stay hidden. */
export function registerSenderContacts(next: SenderContacts | null): void {
  contacts = next;
}

export const getSenderContacts = (): SenderContacts | null => contacts;
