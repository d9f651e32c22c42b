import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";

import type { ConnectedAccount } from "../../../stores/inbox/accountTypes";
import { useInboxStore } from "../../../stores/inboxStore";
import type { RecipientSuggestionSource } from "./recipientAutocomplete";

/** Every address the user sends from: each account's own and its identities'. */
export function ownAddresses(accounts: readonly ConnectedAccount[]): string[] {
  const addresses = accounts.flatMap(({ account }) => [
    account.email,
    ...account.identities.map((identity) => identity.email),
  ]);
  return [...new Set(addresses.map((address) => address.trim().toLowerCase()).filter(Boolean))];
}

/**
 * Recipients offered from the stored mail of every account, until contacts
 * are synchronised: the people the user wrote to first, then those who wrote.
 */
export const storedCorrespondents: RecipientSuggestionSource = async (query, limit) => {
  if (!hasDatabase()) return [];
  const own = ownAddresses(useInboxStore.getState().accounts);
  const found = await getDatabase().correspondents.matching(query, own, limit);
  return found.map(({ name, address }) => ({ name, email: address }));
};
