import { describe, expect, it } from "vitest";

import type { StoredAccount, StoredIdentity } from "../../models/storedAccount";
import {
  findLocalAccountForVaultId,
  mergeAccount,
  protonMailboxPassFromVaultSecret,
  storedToVault,
  vaultSecretIsUseful,
  vaultToStored,
} from "./accountMerge";
import type { SecretBlob } from "./secretBlob";
import {
  tutaSecretBlobFromStored,
  tutaSecretsFromVaultSecret,
  tutaStoredFromVault,
} from "./tutaVaultSecrets";
import { VaultCryptoError } from "./vaultCryptoError";
import type { VaultAccount } from "./vaultRecords";

const TEN = "2026-03-01T10:00:00.000Z";
const TEN_ONE = "2026-03-01T10:01:00.000Z";

const local = (over: Partial<StoredAccount> = {}): StoredAccount => ({
  id: "acc-1",
  provider: "google",
  email: "ann@example.com",
  displayName: "Ann (here)",
  identities: [],
  tokens: {
    accessToken: "local-access",
    refreshToken: "local-refresh",
    expiresAt: new Date(TEN),
    scope: "mail",
    tokenType: "Bearer",
  },
  session: null,
  ...over,
});

const remote = (over: Partial<VaultAccount> = {}, secret: SecretBlob = {}): VaultAccount => ({
  id: "acc-1",
  provider: "google",
  email: "ann@example.com",
  displayName: "Ann (vault)",
  identities: [],
  secretCiphertext: "",
  secret,
  status: "active",
  version: 3,
  updatedAt: TEN,
  ...over,
});

describe("mergeAccount", () => {
  it("refuses two empty sides and takes the only side present", () => {
    expect(() => mergeAccount(null, null)).toThrow("mergeAccount: both sides null");
    expect(mergeAccount(local(), null)).toEqual({ winner: local(), source: "local" });
    const fromVault = mergeAccount(null, remote({}, { accessToken: "r", expiresAt: TEN }));
    expect(fromVault.source).toBe("remote");
    expect(fromVault.winner.tokens.accessToken).toBe("r");
  });

  it.each([
    [
      "equal expiry keeps the local tokens",
      { accessToken: "remote", expiresAt: TEN },
      "local-access",
      "local-refresh",
    ],
    [
      "a later remote expiry takes its tokens, the local refresh token kept when it has none",
      { accessToken: "remote", expiresAt: TEN_ONE },
      "remote",
      "local-refresh",
    ],
    [
      "a later remote expiry with both tokens takes both",
      { accessToken: "remote", refreshToken: "remote-refresh", expiresAt: TEN_ONE },
      "remote",
      "remote-refresh",
    ],
    [
      "an earlier remote expiry keeps the local tokens",
      { accessToken: "remote", expiresAt: "2026-03-01T09:00:00Z" },
      "local-access",
      "local-refresh",
    ],
  ])("%s", (_name, secret, access, refresh) => {
    const { winner, source } = mergeAccount(local(), remote({}, secret));
    expect(source).toBe("merged");
    expect(winner.tokens.accessToken).toBe(access);
    expect(winner.tokens.refreshToken).toBe(refresh);
  });

  it.each([
    ["local backend, remote local", { source: "local" as const }, "local", {}],
    ["both local", { source: "local" as const }, "local", { source: "local" as const }],
    ["neither says", undefined, undefined, {}],
  ])("a Fastmail merge ends with token source backend (%s)", (_name, localSource, _unused, secret) => {
    const account = local({
      provider: "fastmail",
      tokens: { ...local().tokens, ...(localSource ?? {}) },
    });
    const { winner } = mergeAccount(account, remote({ provider: "fastmail" }, secret));
    expect(winner.tokens.source).toBe("backend");
  });

  it("heals an empty Fastmail access token from the vault even at an older expiry", () => {
    const account = local({ provider: "fastmail", tokens: { ...local().tokens, accessToken: "" } });
    const { winner } = mergeAccount(
      account,
      remote({ provider: "fastmail" }, { accessToken: "healed", expiresAt: "2026-01-01T00:00:00Z" }),
    );
    expect(winner.tokens.accessToken).toBe("healed");
  });

  it("takes the backend's source and scope from the record", () => {
    const account = local({ tokens: { ...local().tokens, scope: "" } });
    const { winner } = mergeAccount(account, remote({ tokenSource: "backend", tokenScope: "granted" }));
    expect(winner.tokens).toMatchObject({ source: "backend", scope: "granted" });
  });

  it.each([
    ["absent threading clears a local false", {}, false, { threadingEnabled: undefined }],
    ["a pending push keeps a local false", {}, true, { threadingEnabled: false }],
    ["an empty signature clears the local one", { signature: "" }, false, { signature: "" }],
    ["no signature keeps the local one", {}, false, { signature: "Local sig" }],
    ["a pending push keeps the local name", {}, true, { displayName: "Ann (here)" }],
    ["the vault's name wins otherwise", {}, false, { displayName: "Ann (vault)" }],
    ["a colour from the vault", { color: "#123456" }, false, { color: "#123456" }],
  ] as const)("visible fields: %s", (_name, remoteOver, preserve, expected) => {
    const account = local({ threadingEnabled: false, signature: "Local sig" });
    const { winner } = mergeAccount(account, remote(remoteOver), { preserveLocalVisibleFields: preserve });
    for (const [field, value] of Object.entries(expected)) {
      expect(winner[field as keyof StoredAccount]).toEqual(value);
    }
  });

  it("always takes the address and a defined mailboxConfirmed from the vault", () => {
    const { winner } = mergeAccount(
      local({ mailboxConfirmed: false }),
      remote({ email: "Ann@Example.com", mailboxConfirmed: true }),
      { preserveLocalVisibleFields: true },
    );
    expect(winner).toMatchObject({ email: "Ann@Example.com", mailboxConfirmed: true });
  });

  it.each([
    [
      "local settings keep, with the vault's password",
      { imap: { host: "local", port: 993, secure: true, user: "u", pass: "old" } },
      { imapPass: "new", imapConfig: { host: "vault", port: 143, secure: false, user: "v" } },
      { host: "local", port: 993, secure: true, user: "u", pass: "new" },
    ],
    [
      "no local settings: built from the config",
      {},
      { imapConfig: { host: "vault", port: 143, secure: false, user: "v" } },
      { host: "vault", port: 143, secure: false, user: "v", pass: "" },
    ],
    ["neither side: none", {}, {}, undefined],
  ])("IMAP settings: %s", (_name, localOver, secret, expected) => {
    const { winner } = mergeAccount(
      local({ provider: "imap", ...localOver }),
      remote({ provider: "imap" }, secret),
    );
    expect(winner.imap).toEqual(expected);
  });

  it("derives Proton metadata from the secret, else keeps the local one", () => {
    const proton = local({ provider: "proton", proton: { mailboxPassInKeychain: false, uid: "keep" } });
    expect(
      mergeAccount(proton, remote({ provider: "proton" }, { protonMailboxPass: "pp", protonPasswordMode: 2 }))
        .winner.proton,
    ).toEqual({ mailboxPassInKeychain: true, passwordMode: 2, uid: "keep" });
    expect(mergeAccount(proton, remote({ provider: "proton" })).winner.proton).toEqual(proton.proton);
  });
});

describe("vaultToStored", () => {
  it("refuses a Google record without credentials, unless the backend heals it", () => {
    const record = remote({ tokenSource: "backend" }, {});
    const refused = (() => {
      try {
        vaultToStored(remote({}, {}));
      } catch (error) {
        return error;
      }
    })();
    expect(refused).toBeInstanceOf(VaultCryptoError);
    expect((refused as VaultCryptoError).reason).toBe("vault-locked");
    expect((refused as Error).message).toContain("refusing to synthesize empty-string tokens.");
    const healed = vaultToStored(record, { allowBackendHeal: true });
    expect(healed.tokens).toMatchObject({ accessToken: "", refreshToken: "", source: "backend" });
  });

  it("builds a whole account from a decrypted IMAP record", () => {
    const account = vaultToStored(
      remote(
        {
          provider: "imap",
          color: "#abc",
          signature: "",
          identities: [{ id: "i1", email: "ann@example.com", displayName: "Ann", isPrimary: true }],
          threadingEnabled: true,
        },
        {
          imapPass: "ip",
          smtpPass: "sp",
          imapConfig: { host: "imap.example.com", port: 993, secure: true, user: "ann" },
          smtpConfig: {
            host: "smtp.example.com",
            port: 587,
            secure: false,
            security: "starttls",
            user: "ann",
          },
        },
      ),
    );
    expect(account).toMatchObject({
      provider: "imap",
      color: "#abc",
      signature: "",
      threadingEnabled: true,
      identities: [{ id: "i1", accountId: "acc-1" }],
      imap: { host: "imap.example.com", pass: "ip" },
      smtp: { security: "starttls", pass: "sp" },
      tokens: { accessToken: "", tokenType: "Bearer", expiresAt: new Date(0) },
    });
  });

  it.each([
    [
      "gmail becomes google",
      { provider: "gmail" as const },
      {},
      { provider: "google", tokens: { source: "backend" } },
    ],
    [
      "Fastmail is backend-sourced",
      { provider: "fastmail" as const },
      { accessToken: "a" },
      { tokens: { source: "backend" } },
    ],
    [
      "the secret's scope, else the record's",
      { tokenScope: "record" },
      { accessToken: "a" },
      { tokens: { scope: "record" } },
    ],
    [
      "DAV with its password",
      { provider: "dav" as const },
      { dav: { baseUrl: "https://dav.example.com" }, davPass: "dp" },
      { dav: { baseUrl: "https://dav.example.com", passwordConfigured: true }, davPass: "dp" },
    ],
  ] as [string, Partial<VaultAccount>, SecretBlob, object][])("%s", (_name, over, secret, expected) => {
    const healable = over.provider === "gmail" ? { tokenSource: "backend" as const } : {};
    expect(vaultToStored(remote({ ...over, ...healable }, secret), { allowBackendHeal: true })).toMatchObject(
      expected,
    );
  });

  it("keeps an empty Proton record as an account without Proton metadata", () => {
    const account = vaultToStored(remote({ provider: "proton" }, {}));
    expect(account.proton).toBeUndefined();
    expect(
      vaultToStored(remote({ provider: "tuta" }, { tutaMailAddress: "t@tuta.com", tutaPassphrase: "x" }))
        .tuta,
    ).toEqual({ mailAddress: "t@tuta.com", passphraseInKeychain: true });
  });
});

describe("vaultSecretIsUseful", () => {
  it.each<[string, SecretBlob | undefined, boolean]>([
    ["absent", undefined, false],
    ["empty", {}, false],
    ["backend source", { source: "backend" }, true],
    ["an access token", { accessToken: "a" }, true],
    ["an empty access token only", { accessToken: "" }, false],
    ["an IMAP password", { imapPass: "p" }, true],
    ["a DAV object", { dav: {} }, true],
    ["a session object", { session: { a: 1 } }, true],
    ["the empty OAuth shape", { scope: "", tokenType: "Bearer", expiresAt: TEN }, true],
    [
      "the OAuth shape with a null session",
      { scope: "s", tokenType: "Bearer", expiresAt: TEN, session: null },
      true,
    ],
    ["a token type alone", { tokenType: "Bearer" }, false],
  ])("%s → %s", (_name, secret, useful) => {
    expect(vaultSecretIsUseful(secret)).toBe(useful);
  });
});

describe("storedToVault", () => {
  it("refuses a local-only account", () => {
    expect(() => storedToVault(local({ provider: "eds" }), 0)).toThrow(
      /refusing to serialize local-only EDS/,
    );
  });

  it("sends a Proton record with only the passphrase, never the device's session", () => {
    const proton = local({ provider: "proton", proton: { passwordMode: 2 } });
    const session = { accessToken: "pa", refreshToken: "pr", uid: "pu" };
    expect(storedToVault(proton, 0, { protonSecrets: session }).secret).toEqual({});
    expect(storedToVault(proton, 0, { protonSecrets: { ...session, mailboxPass: "pp" } }).secret).toEqual({
      protonMailboxPass: "pp",
      protonPasswordMode: 2,
    });
  });

  it("carries an IMAP account's credentials and settings in the secret only", () => {
    const record = storedToVault(
      local({
        provider: "imap",
        imap: { host: "h", port: 993, secure: true, user: "u", pass: "imap-pw-1" },
        smtp: { host: "s", port: 465, secure: true, user: "u", pass: "smtp-pw-1" },
        davPass: "",
      }),
      0,
    );
    expect(record).toMatchObject({ status: "active", version: 0, secretCiphertext: "" });
    expect(record.secret).toMatchObject({
      imapPass: "imap-pw-1",
      smtpPass: "smtp-pw-1",
      imapConfig: { host: "h", port: 993, secure: true, user: "u" },
      smtpConfig: { host: "s", port: 465, secure: true, user: "u" },
      expiresAt: TEN,
    });
    expect(record.secret?.davPass).toBeUndefined();
    expect(JSON.stringify({ ...record, secret: undefined })).not.toMatch(/imap-pw-1|smtp-pw-1|local-access/);
  });

  it("clamps 1,200 identities with 3 repeated ids to 1,000, the first of each id kept", () => {
    const identity = (n: number, id = `id-${n}`): StoredIdentity => ({
      id,
      accountId: "acc-1",
      email: `a${n}@example.com`,
      displayName: `A${n}`,
      isPrimary: n === 0,
    });
    const identities = Array.from({ length: 1_200 }, (_, n) =>
      n >= 1 && n <= 3 ? identity(n, "id-0") : identity(n),
    );
    const sent = storedToVault(local({ identities }), 0).identities ?? [];
    expect(sent).toHaveLength(1_000);
    expect(sent[0]).toEqual({ id: "id-0", email: "a0@example.com", displayName: "A0", isPrimary: true });
    expect(new Set(sent.map((entry) => entry.id)).size).toBe(1_000);
    expect(storedToVault(local({ identities: [identity(0, "")] }), 0).identities).toHaveLength(1);
  });

  it("round-trips an account through the vault record", () => {
    const account = local({
      color: "#111",
      senderName: "Ann",
      tokens: { ...local().tokens, source: "local" },
    });
    const back = vaultToStored(storedToVault(account, 0));
    expect(back).toEqual(account);
  });
});

describe("record helpers", () => {
  const accounts = [
    local({ id: "a" }),
    local({ id: "b", provider: "imap", email: "Bob@Example.com" }),
    local({ id: "c", provider: "imap", email: "dup@example.com" }),
    local({ id: "d", provider: "imap", email: "dup@example.com" }),
  ];
  it.each([
    ["by id", { id: "a", provider: "imap", email: "x" }, "a"],
    ["by provider and address ignoring case", { id: "z", provider: "imap", email: "bob@example.com" }, "b"],
    ["gmail matches google", { id: "z", provider: "gmail", email: "ann@example.com" }, "a"],
    ["several matches: none", { id: "z", provider: "imap", email: "dup@example.com" }, null],
    ["another provider: none", { id: "z", provider: "microsoft", email: "bob@example.com" }, null],
  ])("findLocalAccountForVaultId %s", (_name, wanted, id) => {
    expect(findLocalAccountForVaultId(accounts, wanted)?.id ?? null).toBe(id);
  });

  it("reads the Proton passphrase and the Tuta material", () => {
    expect(protonMailboxPassFromVaultSecret({ protonMailboxPass: "" })).toBeUndefined();
    expect(protonMailboxPassFromVaultSecret({ protonMailboxPass: "pp" })).toBe("pp");
    const secrets = { mailAddress: "t@tuta.com", passphrase: "tp" };
    expect(tutaSecretBlobFromStored({ tuta: { passphraseInKeychain: true } }, secrets)).toEqual({
      tutaMailAddress: "t@tuta.com",
      tutaPassphrase: "tp",
    });
    expect(tutaSecretBlobFromStored({ tuta: { passphraseInKeychain: false } }, secrets)).toEqual({});
    expect(tutaSecretsFromVaultSecret({ tutaMailAddress: "t@tuta.com" })).toBeUndefined();
    expect(tutaStoredFromVault({ tutaMailAddress: "t@tuta.com", tutaPassphrase: "tp" })).toEqual({
      mailAddress: "t@tuta.com",
      passphraseInKeychain: true,
    });
  });
});
