import type { StoredAccount } from "@corvanta/core/models/storedAccount";

const isIcloudDav = (account: StoredAccount): boolean =>
  account.provider === "dav" && account.dav?.serverProfile === "icloud";

const linkOf = (account: StoredAccount): unknown => account.dav?.linkedMailAccountId;

/**
 * The iCloud calendar-and-contacts account that goes with an IMAP account:
 * the one linked to it, else (older records) an unlinked one of the same address.
 */
export function findIcloudCompanionDav(
  mail: StoredAccount,
  accounts: readonly StoredAccount[],
): StoredAccount | null {
  if (mail.provider !== "imap") return null;
  const candidates = accounts.filter(isIcloudDav);
  const address = mail.email.trim().toLowerCase();
  return (
    candidates.find((dav) => linkOf(dav) === mail.id) ??
    candidates.find((dav) => !linkOf(dav) && dav.email.trim().toLowerCase() === address) ??
    null
  );
}
