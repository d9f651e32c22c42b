import type { StoredAccount } from "@corvanta/core/models/storedAccount";

export interface AccountSettingsFields {
  displayName: string;
  senderName: string;
  replyTo: string;
  signature: string;
  color: string;
}

/** The form's starting values: the account's stored ones, missing ones as "". */
export function fieldsOfAccount(account: StoredAccount): AccountSettingsFields {
  return {
    displayName: account.displayName ?? "",
    senderName: account.senderName ?? "",
    replyTo: account.replyTo ?? "",
    signature: account.signature ?? "",
    color: account.color ?? "",
  };
}

/**
 * What the form is seeded from, as one comparable value: the form re-seeds
 * only when the account or one of its stored values changes, never because a
 * background update handed over a new record with the same values.
 */
export const seedKey = (accountId: string, fields: AccountSettingsFields): string =>
  JSON.stringify([
    accountId,
    fields.displayName,
    fields.senderName,
    fields.replyTo,
    fields.signature,
    fields.color,
  ]);
