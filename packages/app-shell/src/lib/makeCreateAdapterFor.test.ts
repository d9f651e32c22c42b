import { describe, expect, it } from "vitest";

import { IMAPAdapter, type ImapLocalEmails, type ImapSyncStateRepo } from "@corvanta/core/adapters/imap";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { TokenStore } from "@corvanta/core/platform/tokenStore/tokenStore";

import { makeCreateAdapterFor, smtpSecurityOf, type CreateAdapterDeps } from "./makeCreateAdapterFor";

const GMAIL = "https://www.googleapis.com/auth/gmail.modify";

function account(overrides: Partial<StoredAccount>): StoredAccount {
  return {
    id: "acct-1",
    provider: "imap",
    email: "ada@example.org",
    displayName: "Ada at work",
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
    session: null,
    ...overrides,
  };
}

const imapSettings = { host: "imap.example.org", port: 993, secure: true, user: "ada", pass: "pw" };
const transport = () => {
  throw new Error("no socket in this test");
};
const fullDeps: CreateAdapterDeps = {
  getTokenStore: () => ({}) as TokenStore,
  createTcpTransport: transport,
  getImapSyncStateRepo: () => ({}) as ImapSyncStateRepo,
  getEmailRepo: () => ({}) as ImapLocalEmails,
};

describe("createAdapterFor", () => {
  it.each<[string, Partial<StoredAccount>, Partial<CreateAdapterDeps>, string]>([
    [
      "Google with mail",
      { provider: "google", tokens: { ...account({}).tokens, scope: GMAIL } },
      {},
      "Google accounts not supported on this platform",
    ],
    [
      "the retired gmail name",
      { provider: "gmail" as StoredAccount["provider"], tokens: { ...account({}).tokens, scope: GMAIL } },
      {},
      "Google accounts not supported on this platform",
    ],
    // A calendar-only Google account never reaches the Gmail branch.
    ["calendar-only Google", { provider: "google" }, {}, "JMAP accounts not supported on this platform"],
    [
      "Google whose mailbox was declined",
      { provider: "google", mailboxConfirmed: false, tokens: { ...account({}).tokens, scope: GMAIL } },
      {},
      "JMAP accounts not supported on this platform",
    ],
    ["Microsoft", { provider: "microsoft" }, {}, "Microsoft accounts not supported on this platform"],
    ["Proton", { provider: "proton" }, {}, "Proton accounts not supported on this platform"],
    ["Tuta", { provider: "tuta" }, {}, "Tuta accounts not supported on this platform"],
    ["Fastmail", { provider: "fastmail" }, {}, "JMAP accounts not supported on this platform"],
    [
      "generic JMAP",
      { provider: "jmap" },
      { supportedProviders: ["jmap"] },
      "JMAP accounts not supported on this platform",
    ],
    [
      "DAV",
      { provider: "dav" },
      {},
      "DAV accounts are calendar/contacts-only and have no mail adapter (acct-1)",
    ],
    ["EDS", { provider: "eds" }, {}, "EDS accounts are calendar-only and have no mail adapter (acct-1)"],
    [
      "IMAP without a transport",
      { imap: imapSettings },
      { createTcpTransport: undefined },
      "IMAP account acct-1: platform has no TCP transport",
    ],
    [
      "IMAP not supported",
      { imap: imapSettings },
      { supportedProviders: ["google"] },
      "IMAP account acct-1: platform has no TCP transport",
    ],
    [
      "IMAP restored without its settings",
      {},
      {},
      "IMAP account acct-1: missing imap config (vault row predates imapConfig — reconnect to re-enter server settings)",
    ],
  ])("%s is locked on this device", async (_case, overrides, depOverrides, message) => {
    const create = makeCreateAdapterFor({ ...fullDeps, ...depOverrides });
    await expect(create(account(overrides))).rejects.toMatchObject({ name: "AccountLockedError", message });
  });

  it("an IMAP account without the store's repositories is a plain error, not a lock", async () => {
    const create = makeCreateAdapterFor({ ...fullDeps, getEmailRepo: undefined });
    const failure = await create(account({ imap: imapSettings })).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect(failure).toMatchObject({
      name: "Error",
      message: "IMAP adapter requires getImapSyncStateRepo + getEmailRepo on CreateAdapterDeps",
    });
  });

  it("an IMAP account with its settings gets an IMAP adapter for that account", async () => {
    const create = makeCreateAdapterFor(fullDeps);
    const adapter = await create(
      account({ id: "acct-9", imap: { ...imapSettings, host: "imap.mail.me.com" } }),
    );
    expect(adapter).toBeInstanceOf(IMAPAdapter);
    expect((adapter as IMAPAdapter).accountId).toBe("acct-9");
    // The host's quirks travel with the settings it was built from.
    expect((adapter as IMAPAdapter).quirks).toEqual({ disableQresync: true, skipAllMailFolder: true });
  });
});

describe("smtpSecurityOf", () => {
  it.each([
    [{ secure: false, security: "starttls" as const }, "starttls"],
    [{ secure: true, security: "plain" as const }, "plain"],
    [{ secure: true }, "implicit"],
    [{ secure: false }, "plain"],
  ])("%o → %s", (settings, expected) => {
    expect(smtpSecurityOf(settings)).toBe(expected);
  });
});
