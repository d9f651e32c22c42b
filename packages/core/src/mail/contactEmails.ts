/** An account's contact addresses, lower-cased. */
export interface ContactEmailsLookup {
  get(accountId: string): Promise<ReadonlySet<string>>;
}

const NONE: ReadonlySet<string> = new Set();

export const emptyContactEmailsLookup: ContactEmailsLookup = {
  get: () => Promise.resolve(NONE),
};
