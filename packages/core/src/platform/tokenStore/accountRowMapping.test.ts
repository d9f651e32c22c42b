import { describe, expect, it } from "vitest";

import type { StoredAccountRow } from "../../models/accountRow";
import type { StoredAccount } from "../../models/storedAccount";
import { accountToRow, preserveAccountCustomizations, rowToPersistedMeta } from "./accountRowMapping";

const account = (overrides: Partial<StoredAccount> = {}): StoredAccount => ({
  id: "a",
  provider: "jmap",
  email: "a@example.org",
  displayName: "A",
  identities: [
    {
      id: "i",
      accountId: "a",
      email: "a@example.org",
      displayName: "A",
      isPrimary: true,
      providerData: { x: 1 },
    },
  ],
  tokens: {
    accessToken: "at",
    refreshToken: "rt",
    expiresAt: new Date(5000),
    scope: "s",
    tokenType: "Bearer",
  },
  session: { apiUrl: "https://jmap.example.org/api" },
  ...overrides,
});

function row(overrides: Partial<StoredAccountRow> = {}): StoredAccountRow {
  return { ...accountToRow(account(), null, 100), ...overrides };
}

describe("the account row", () => {
  it("starts a new row's settings from the defaults plus the compose fields, and holds no secret", () => {
    const written = accountToRow(account({ senderName: "Ann", color: "#ff00aa", davPass: "dav" }), null, 100);
    expect(written.settings).toEqual({
      windowSize: 250,
      autoLoadRemoteImages: true,
      senderName: "Ann",
      color: "#ff00aa",
    });
    expect(written.tokensMeta).toEqual({
      expiresAt: "1970-01-01T00:00:05.000Z",
      scope: "s",
      tokenType: "Bearer",
    });
    expect(written.identities).toEqual([
      {
        id: "i",
        email: "a@example.org",
        displayName: "A",
        replyTo: null,
        signature: null,
        isPrimary: true,
        providerData: { x: 1 },
      },
    ]);
    expect([written.createdAt, written.updatedAt, written.fastmail, written.imap]).toEqual([
      100,
      100,
      null,
      null,
    ]);
    expect(JSON.stringify(written)).not.toMatch(/"at"|"rt"|dav/);
  });

  it("keeps an existing row's settings and creation time, and drops a threading override no longer set", () => {
    const existing = row({
      settings: { windowSize: 500, autoLoadRemoteImages: false, threadingEnabled: true, custom: "kept" },
    });
    const next = accountToRow(account({ mailboxConfirmed: false, signature: "--" }), existing, 900);
    expect(next.settings).toEqual({
      windowSize: 500,
      autoLoadRemoteImages: false,
      custom: "kept",
      mailboxConfirmed: false,
      signature: "--",
    });
    expect([next.createdAt, next.updatedAt]).toEqual([100, 900]);
  });

  it("writes server settings without their passwords", () => {
    const written = accountToRow(
      account({
        imap: { host: "h", port: 993, secure: true, user: "u", pass: "p" },
        smtp: { host: "s", port: 465, secure: true, user: "u", pass: "q" },
      }),
      null,
      1,
    );
    expect(written.imap).toEqual({ host: "h", port: 993, secure: true, user: "u" });
    expect(written.smtp).toEqual({ host: "s", port: 465, secure: true, user: "u" });
  });

  it("reads back a row, the retired provider names as google and settings only of the right type", () => {
    const meta = rowToPersistedMeta(
      row({
        provider: "gmail",
        settings: {
          windowSize: 250,
          autoLoadRemoteImages: true,
          senderName: 7,
          signature: "sig",
          signatureConfig: { signatures: [] },
          mailboxConfirmed: "yes",
          threadingEnabled: false,
        },
        color: null,
      }),
    );
    expect(meta.provider).toBe("google");
    expect(meta).toMatchObject({
      signature: "sig",
      signatureConfig: { signatures: [] },
      threadingEnabled: false,
    });
    expect(meta).not.toHaveProperty("senderName");
    expect(meta).not.toHaveProperty("mailboxConfirmed");
    expect(meta).not.toHaveProperty("color");
    expect(meta.identities[0]).toEqual({
      id: "i",
      accountId: "a",
      email: "a@example.org",
      displayName: "A",
      isPrimary: true,
      providerData: { x: 1 },
    });
    expect(rowToPersistedMeta(row({ provider: "google-auto" })).provider).toBe("google");
  });
});

describe("a fresh sign-in of a known account", () => {
  it("keeps the user's customisations and takes tokens and session fresh", () => {
    const existing = account({
      id: "old",
      displayName: "Work",
      signature: "--\nA",
      color: "#111111",
      threadingEnabled: false,
    });
    const fresh = account({
      id: "new",
      displayName: "a@example.org",
      identities: [],
      tokens: { ...account().tokens, accessToken: "fresh" },
      session: { apiUrl: "https://new" },
    });
    const merged = preserveAccountCustomizations(fresh, existing);
    expect(merged).toMatchObject({
      id: "old",
      displayName: "Work",
      signature: "--\nA",
      color: "#111111",
      threadingEnabled: false,
    });
    expect(merged.identities).toEqual(existing.identities);
    expect(merged.tokens.accessToken).toBe("fresh");
    expect(merged.session).toEqual({ apiUrl: "https://new" });
  });
});
