import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { makeCreateAdapterFor } from "@corvanta/app-shell/lib/makeCreateAdapterFor";
import { resolveAccountLabel } from "@corvanta/app-shell/lib/resolveAccountLabel";
import { connectImapAccount } from "@corvanta/app-shell/screens/imap/connectImapAccount";
import {
  connectFailureMessage,
  PORT_143_WITH_TLS_MESSAGE,
  type ImapConnectSettings,
} from "@corvanta/app-shell/screens/imap/imapFormRules";
import type { ImapLocalEmails, ImapSyncStateRepo } from "@corvanta/core/adapters/imap";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import type { TokenStore } from "@corvanta/core/platform/tokenStore/tokenStore";

import { startHostAndDovecot, type HostAndDovecot } from "../testing/hostAndDovecot";
import { createDesktopTcpTransport } from "./tcp";

// Logging in and listing the mailboxes touch neither repository.
const unusedSyncState = {} as ImapSyncStateRepo;
const unusedEmails = {} as ImapLocalEmails;

let peers: HostAndDovecot;

beforeAll(async () => {
  peers = await startHostAndDovecot({ imaps: true });
}, 60_000);

afterAll(() => peers?.stop());

function recordingTokenStore(saved: StoredAccount[]): TokenStore {
  return {
    save: (account: StoredAccount) => Promise.resolve(void saved.push(account)),
  } as unknown as TokenStore;
}

let users = 0;

function attempt(patch: Partial<ImapConnectSettings>) {
  users += 1;
  const saved: StoredAccount[] = [];
  const reports: string[] = [];
  const settings: ImapConnectSettings = {
    email: `user${users}@mail.example.test`,
    login: `user${users}`,
    password: "pass",
    imapHost: "localhost",
    imapPort: peers.dovecot.imapsPort ?? 0,
    useTls: true,
    smtpHost: "localhost",
    smtpPort: 465,
    smtpSecurity: "implicit",
    ...patch,
  };
  const outcome = connectImapAccount(settings, undefined, {
    createAdapter: makeCreateAdapterFor({
      getTokenStore: () => recordingTokenStore(saved),
      supportedProviders: ["imap"],
      createTcpTransport: createDesktopTcpTransport,
      getImapSyncStateRepo: () => unusedSyncState,
      getEmailRepo: () => unusedEmails,
    }),
    tokenStore: () => recordingTokenStore(saved),
    resolveLabel: (email) => resolveAccountLabel(email, () => Promise.reject(new TypeError("offline"))),
    sessionToken: () => Promise.resolve(null),
    reportFailure: (_provider, reason) => Promise.resolve(void reports.push(reason)),
  });
  return { settings, outcome, saved, reports };
}

describe("connecting an IMAP account through the real host", () => {
  it("logs in over implicit TLS, lists the mailboxes and stores the account once", async () => {
    const { outcome, saved, settings } = attempt({});
    const result = await outcome;
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(saved).toEqual([result.account]);
    expect(result.account).toMatchObject({
      provider: "imap",
      email: settings.email,
      displayName: "Example",
      imap: { host: "localhost", port: settings.imapPort, secure: true, user: settings.login, pass: "pass" },
      smtp: { host: "localhost", port: 465, secure: true, security: "implicit", user: settings.login },
      identities: [
        { id: `${result.account.id}:primary`, email: settings.email, displayName: "", isPrimary: true },
      ],
    });
    expect(result.account.id).toMatch(/^[A-Za-z0-9._~-]{32}$/);
    expect(result.adapter.isConnected()).toBe(true);
    await result.adapter.disconnect();
  });

  it.each<[string, Partial<ImapConnectSettings>, RegExp]>([
    ["a wrong password shows the server's refusal", { password: "wrong" }, /^IMAP AUTHENTICATE failed: NO /],
    ["a certificate not naming the host is refused", { imapHost: "127.0.0.1" }, /host name mismatch/],
  ])("%s and stores nothing", async (_name, patch, shown) => {
    const { outcome, saved, reports } = attempt(patch);
    const result = await outcome;
    expect(result.ok ? "connected" : result.message).toMatch(shown);
    expect(saved).toEqual([]);
    expect(reports).toHaveLength(1);
  });

  it("names the TLS setting when TLS is on against a server greeting in plain text", async () => {
    // The plain-text port stands in for 143, which a test cannot bind: the
    // refusal must come at once and read as the wrong TLS setting on 143.
    const started = Date.now();
    const { outcome, saved } = attempt({ imapPort: peers.dovecot.port });
    const result = await outcome;
    expect(Date.now() - started).toBeLessThan(10_000);
    expect(result.ok).toBe(false);
    if (result.ok) return;
    expect(saved).toEqual([]);
    const error = new Error(result.message);
    expect(connectFailureMessage(error, { imapHost: "localhost", imapPort: 143, useTls: true })).toBe(
      PORT_143_WITH_TLS_MESSAGE,
    );
  });
});
