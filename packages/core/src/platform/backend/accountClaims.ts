import { createLogger } from "../../observability/logger";
import type { StoredAccount } from "../../models/storedAccount";
import { registerAccountWithBackend, type RegistryProvider } from "./accountRegistry";

const DEVICE_REGISTERED: ReadonlySet<string> = new Set(["microsoft", "imap", "dav", "proton"]);

const log = createLogger("corvanta.accounts");

/** Whether the device must register the account before its first vault push (the backend does the rest). */
export const providerNeedsRegistryClaim = (provider: string): boolean => DEVICE_REGISTERED.has(provider);

type Register = typeof registerAccountWithBackend;

/**
 * Registers each device-registered account in turn and answers the accounts that are safe to push; one
 * whose registration failed stays out, so the backend never answers its push "unregistered_account".
 */
export async function claimAccountsForCurrentUser(
  accounts: readonly StoredAccount[],
  sessionToken: string,
  register: Register = registerAccountWithBackend,
): Promise<StoredAccount[]> {
  const safe: StoredAccount[] = [];
  for (const account of accounts) {
    if (!providerNeedsRegistryClaim(account.provider)) {
      safe.push(account);
      continue;
    }
    try {
      await register(
        { accountId: account.id, provider: account.provider as RegistryProvider, email: account.email },
        sessionToken,
      );
      safe.push(account);
    } catch (error) {
      log.warn(
        `[accountRegistry] claim failed for ${account.id} (${account.provider}); skipping resurrect push to avoid unregistered-account wipe: ${error instanceof Error ? error.message : String(error)}`,
      );
    }
  }
  return safe;
}
