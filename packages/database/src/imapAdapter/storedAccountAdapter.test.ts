import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { createAdapterFor as registeredFactory } from "@corvanta/core/platform/adapterFactory";
import { mailStoreAccountMetadata } from "@corvanta/core/platform/tokenStore/accountMetadataStore";
import { registerAccountRowStore } from "@corvanta/core/platform/tokenStore/accountRowStoreSlot";
import { SqliteTokenStore } from "@corvanta/core/platform/tokenStore/sqliteTokenStore";
import { registerTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { AccountLockedError, createAdapterFor } from "@corvanta/desktop-shared/platform/createAdapterFor";
import { createDesktopFallbackSecretStorage } from "@corvanta/desktop-shared/platform/secrets/desktopFallbackStorage";
import {
  DesktopKeychainSecretStorage,
  newKeychainCache,
} from "@corvanta/desktop-shared/platform/secrets/desktopKeychainSecretStorage";
import { installHostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { makeTestPki, startDovecot, type DovecotPeer } from "@corvanta/desktop-shared/testing/loopbackPeers";

import type { Database } from "../database";
import { registerDatabase, resetDatabase } from "../databaseSlot";
import { mailStoreAccountRows } from "../mailStoreAccountRows";
import { openMailStore } from "../openMailStore";
import { harnessPage } from "../testing/harnessPage";

let host: HostHarness;
let dovecot: DovecotPeer;
let db: Database;
let tokens: SqliteTokenStore;

beforeAll(async () => {
  const pki = makeTestPki();
  host = new HostHarness({ CORVANTA_HARNESS_EXTRA_CA: pki.caPem });
  installHostTransport(host);
  dovecot = await startDovecot(pki, { imaps: true });
  const secrets = createDesktopFallbackSecretStorage({
    logTag: "windowsFallback",
    diagnosticTag: "windows-fallback",
    pathSeparator: "/",
    keychain: new DesktopKeychainSecretStorage(newKeychainCache()),
  }).getConsolidated();
  db = await openMailStore({ page: harnessPage(host).page, secrets });
  registerDatabase(db);
  registerAccountRowStore(mailStoreAccountRows);
  tokens = new SqliteTokenStore({ metadata: mailStoreAccountMetadata, storage: secrets });
  registerTokenStore(tokens);
}, 90_000);

afterAll(async () => {
  await db?.close().catch(() => undefined);
  resetDatabase();
  await dovecot?.stop();
  await host?.close();
});

const account = (overrides: Partial<StoredAccount>): StoredAccount => ({
  id: "acct-stored",
  provider: "imap",
  email: "stored@example.org",
  displayName: "Stored",
  identities: [],
  tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
  session: null,
  ...overrides,
});

describe("the desktop adapter factory", () => {
  it("gives an IMAP account kept in the token store an adapter that lists the server's mailboxes", async () => {
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    const user = `stored-${process.pid}`;
    await tokens.save(
      account({
        imap: {
          host: "localhost",
          port: dovecot.imapsPort ?? dovecot.port,
          secure: true,
          user,
          pass: "pass",
        },
      }),
    );
    const [stored] = await tokens.loadAll();
    expect(stored?.imap?.pass).toBe("pass");

    // The factory the page reaches through the platform registration is this module's.
    const adapter = await registeredFactory(stored as StoredAccount);
    try {
      const mailboxes = await adapter.getMailboxes();
      expect(mailboxes.map((mailbox) => mailbox.role)).toContain("inbox");
      expect(mailboxes.find((mailbox) => mailbox.role === "inbox")?.name).toBe("INBOX");
    } finally {
      await adapter.disconnect();
    }
  }, 60_000);

  it.each<[string, Partial<StoredAccount>, string]>([
    ["an Outlook account", { provider: "microsoft" }, "Microsoft accounts not supported on this platform"],
    ["a Fastmail account", { provider: "fastmail" }, "JMAP accounts not supported on this platform"],
    ["a Proton account", { provider: "proton" }, "Proton accounts not supported on this platform"],
  ])("locks %s without touching it", async (_case, overrides, message) => {
    const error = await createAdapterFor(account(overrides)).catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(AccountLockedError);
    expect(error).toMatchObject({ message });
  });
});
