import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";

import type { BootstrappedAccount } from "../startup/bootstrapTypes";

export function storedAccount(
  id: string,
  provider = "imap",
  fields: Partial<StoredAccount> = {},
): StoredAccount {
  return {
    id,
    provider: provider as StoredAccount["provider"],
    email: `${id}@example.org`,
    displayName: id,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
    session: null,
    ...fields,
  };
}

export function readyEntry(
  id: string,
  provider = "imap",
  adapter: EmailAdapter | null = new FakeEmailAdapter(),
) {
  return { kind: "ready", account: storedAccount(id, provider), adapter } satisfies BootstrappedAccount;
}

export function lockedEntry(id: string, provider = "imap"): BootstrappedAccount {
  return { kind: "locked", account: storedAccount(id, provider) };
}
