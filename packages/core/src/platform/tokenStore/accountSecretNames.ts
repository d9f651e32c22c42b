// The suffixes are a persisted contract: stored secrets are found by them, so they are never renamed.
export const ACCOUNT_SECRET_SUFFIXES = [
  "access",
  "refresh",
  "imapPass",
  "smtpPass",
  "davPassword",
  "jmapBasicCredential",
  "protonAccessToken",
  "protonRefreshToken",
  "protonUid",
  "protonMailboxPass",
  "protonKeyPassCache",
  "protonProfileCache",
  "tutaMailAddress",
  "tutaPassphrase",
  "tutaKeyCache",
  // Retired: never written, only removed with the account.
  "fastmailContactsAppPass",
  "fastmailJmapApiToken",
] as const;

export type AccountSecretSuffix = (typeof ACCOUNT_SECRET_SUFFIXES)[number];

/** The secret-storage name of one secret of an account. */
export const secretKey = (accountId: string, suffix: AccountSecretSuffix): string => `${accountId}:${suffix}`;
