import { afterEach, describe, expect, it, vi } from "vitest";

import type { AccountRowStore, StoredAccountRow } from "../../models/accountRow";
import type { StoredAccount } from "../../models/storedAccount";
import { InMemorySecretStorage, type SecretStorage } from "../secretStorage/secretStorage";
import { writeAccountRow } from "./accountPersister";
import type { AccountMetadataStore } from "./accountMetadataStore";
import { ACCOUNT_SECRET_SUFFIXES } from "./accountSecretNames";
import { SqliteTokenStore } from "./sqliteTokenStore";

/** Rows kept in a map, behind the same metadata contract as the mail store's. */
function memoryRows(): AccountRowStore & { rows: Map<string, StoredAccountRow> } {
  const rows = new Map<string, StoredAccountRow>();
  return {
    rows,
    get: async (id) => structuredClone(rows.get(id) ?? null),
    listAll: async () => [...rows.values()].map((row) => structuredClone(row)),
    upsert: async (row) => void rows.set(row.id, structuredClone(row)),
    delete: async (id) => void rows.delete(id),
  };
}

function metadataOver(rows: AccountRowStore): AccountMetadataStore {
  return {
    listAll: () => rows.listAll(),
    get: (id) => rows.get(id),
    upsert: (meta) => writeAccountRow(rows, meta),
    remove: (id) => rows.delete(id),
    clear: async () => {
      for (const row of await rows.listAll()) await rows.delete(row.id);
    },
  };
}

function setup(storage: SecretStorage = new InMemorySecretStorage()) {
  const rows = memoryRows();
  const onSave = vi.fn();
  const store = new SqliteTokenStore({ metadata: metadataOver(rows), storage, onSave });
  return { rows, storage, onSave, store };
}

function imapAccount(overrides: Partial<StoredAccount> = {}): StoredAccount {
  return {
    id: "acct-1",
    provider: "imap",
    email: "ada@example.org",
    displayName: "Ada",
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
    session: null,
    imap: { host: "imap.example.org", port: 993, secure: true, user: "ada", pass: "imap-secret" },
    smtp: {
      host: "smtp.example.org",
      port: 587,
      secure: false,
      security: "starttls",
      user: "ada",
      pass: "smtp-secret",
    },
    ...overrides,
  };
}

const oauthAccount = (overrides: Partial<StoredAccount> = {}): StoredAccount => ({
  id: "g-1",
  provider: "google",
  email: "grace@example.com",
  displayName: "Grace",
  identities: [
    { id: "i1", accountId: "g-1", email: "grace@example.com", displayName: "Grace H", isPrimary: true },
  ],
  tokens: {
    accessToken: "access-secret",
    refreshToken: "refresh-secret",
    expiresAt: new Date("2030-01-02T03:04:05.000Z"),
    scope: "mail calendar",
    tokenType: "Bearer",
    source: "backend",
  },
  session: null,
  ...overrides,
});

afterEach(() => vi.restoreAllMocks());

describe("saving and loading stored accounts", () => {
  it("splits secrets from the row and joins them back on load", async () => {
    const { rows, storage, store } = setup();
    await store.save(oauthAccount());
    await store.save(imapAccount({ davPass: "dav-secret" }));

    const rowText = JSON.stringify([...rows.rows.values()]);
    for (const secret of ["access-secret", "refresh-secret", "imap-secret", "smtp-secret", "dav-secret"]) {
      expect(rowText).not.toContain(secret);
    }
    expect(await storage.get("g-1:access")).toBe("access-secret");
    expect(await storage.get("acct-1:imapPass")).toBe("imap-secret");

    const loaded = await store.loadAll();
    expect(loaded.find((a) => a.id === "g-1")).toEqual(oauthAccount());
    expect(loaded.find((a) => a.id === "acct-1")).toEqual({
      ...imapAccount({ davPass: "dav-secret" }),
      identities: [
        {
          id: "acct-1:primary",
          accountId: "acct-1",
          email: "ada@example.org",
          displayName: "Ada",
          isPrimary: true,
        },
      ],
    });
  });

  it.each([0, 2])("refuses an account with %i primary identities and writes nothing", async (primaries) => {
    const { rows, storage, store } = setup();
    const identities = [0, 1].map((n) => ({
      id: `i${n}`,
      accountId: "g-1",
      email: "e",
      displayName: "d",
      isPrimary: n < primaries,
    }));
    await expect(store.save(oauthAccount({ identities }))).rejects.toThrow(
      `SqliteTokenStore.save: account "g-1" has ${primaries} primary identities (expected exactly 1)`,
    );
    expect(rows.rows.size).toBe(0);
    expect(await storage.get("g-1:access")).toBeNull();
  });

  it("removes a server password that became empty, and keeps the DAV password", async () => {
    const { storage, store } = setup();
    await store.save(imapAccount({ davPass: "dav-secret" }));
    await store.save(
      imapAccount({ imap: { host: "imap.example.org", port: 993, secure: true, user: "ada", pass: "" } }),
    );
    expect(await storage.get("acct-1:imapPass")).toBeNull();
    expect(await storage.get("acct-1:smtpPass")).toBe("smtp-secret");
    expect(await storage.get("acct-1:davPassword")).toBe("dav-secret");
  });

  it("writes no row when a secret cannot be stored, and tells the caller", async () => {
    const storage = new InMemorySecretStorage();
    vi.spyOn(storage, "set").mockRejectedValue(new Error("keychain refused"));
    const { rows, onSave, store } = setup(storage);
    await expect(store.save(oauthAccount())).rejects.toThrow("keychain refused");
    expect(rows.rows.size).toBe(0);
    expect(onSave).not.toHaveBeenCalled();
  });

  it("fails the load when a secret cannot be read, rather than loading empty tokens", async () => {
    const { storage, store } = setup();
    await store.save(oauthAccount());
    vi.spyOn(storage, "get").mockRejectedValue(new Error("keyring locked"));
    await expect(store.loadAll()).rejects.toThrow("keyring locked");
  });

  it("calls onSave unless the vault itself is saving", async () => {
    const { onSave, store } = setup();
    await store.save(oauthAccount());
    await store.save(oauthAccount(), { suppressVaultPush: true });
    expect(onSave).toHaveBeenCalledOnce();
    expect(onSave).toHaveBeenCalledWith(oauthAccount());
  });

  it("loads a row without token metadata as expired at the epoch with a Bearer type", async () => {
    const { rows, store } = setup();
    await store.save(oauthAccount());
    const row = rows.rows.get("g-1");
    if (row) row.tokensMeta = null;
    const [account] = await store.loadAll();
    expect(account?.tokens).toEqual({
      accessToken: "access-secret",
      refreshToken: "refresh-secret",
      expiresAt: new Date(0),
      scope: "",
      tokenType: "Bearer",
    });
  });
});

describe("removing accounts", () => {
  it("remove deletes every secret name of the account, then the row", async () => {
    const { rows, storage, store } = setup();
    await store.save(oauthAccount());
    await store.save(imapAccount());
    for (const suffix of ACCOUNT_SECRET_SUFFIXES) await storage.set(`g-1:${suffix}`, "x");
    await store.remove("g-1");
    for (const suffix of ACCOUNT_SECRET_SUFFIXES) expect(await storage.get(`g-1:${suffix}`)).toBeNull();
    expect([...rows.rows.keys()]).toEqual(["acct-1"]);
    expect(await storage.get("acct-1:imapPass")).toBe("imap-secret");
  });

  it("clear leaves no account row and no account secret, and keeps other names", async () => {
    const { rows, storage, store } = setup();
    await store.save(oauthAccount());
    await store.save(imapAccount());
    await storage.set("corvanta.sessionToken", "kept");
    await storage.set("acct-1:fastmailJmapApiToken", "retired");
    await store.clear();
    expect(rows.rows.size).toBe(0);
    for (const id of ["g-1", "acct-1"]) {
      for (const suffix of ACCOUNT_SECRET_SUFFIXES) expect(await storage.get(`${id}:${suffix}`)).toBeNull();
    }
    expect(await storage.get("corvanta.sessionToken")).toBe("kept");
  });
});

describe("provider secrets", () => {
  const proton = (consent: boolean) =>
    oauthAccount({
      id: "p-1",
      provider: "proton",
      identities: [],
      proton: { mailboxPassInKeychain: consent, passwordMode: 1 },
    });

  it("writes only the Proton fields given, and the passphrase only with consent", async () => {
    const { storage, store } = setup();
    await store.save(proton(false), { suppressVaultPush: true });
    await store.saveProtonSecrets("p-1", {
      accessToken: "a1",
      refreshToken: "r1",
      uid: "u1",
      mailboxPass: "mp",
    });
    expect(await storage.get("p-1:protonMailboxPass")).toBeNull();
    await store.saveProtonSecrets("p-1", { accessToken: "a2" });
    expect(await store.loadProtonSecrets("p-1")).toEqual({
      accessToken: "a2",
      refreshToken: "r1",
      uid: "u1",
    });

    await store.save(proton(true), { suppressVaultPush: true });
    await store.saveProtonSecrets("p-1", { mailboxPass: "mp" });
    expect((await store.loadProtonSecrets("p-1"))?.mailboxPass).toBe("mp");
  });

  it("answers empty session fields beside a stored passphrase, and null when nothing is stored", async () => {
    const { storage, store } = setup();
    expect(await store.loadProtonSecrets("p-1")).toBeNull();
    await storage.set("p-1:protonMailboxPass", "mp");
    expect(await store.loadProtonSecrets("p-1")).toEqual({
      accessToken: "",
      refreshToken: "",
      uid: "",
      mailboxPass: "mp",
    });
  });

  it("hands the hydrated account to onSave after a Proton or Tuta save, unless suppressed", async () => {
    const { onSave, store } = setup();
    await store.save(proton(true), { suppressVaultPush: true });
    await store.saveProtonSecrets("p-1", { uid: "u" }, { suppressVaultPush: true });
    expect(onSave).not.toHaveBeenCalled();
    await store.saveProtonSecrets("p-1", { uid: "u" });
    expect(onSave).toHaveBeenCalledWith(
      expect.objectContaining({
        id: "p-1",
        tokens: expect.objectContaining({ accessToken: "access-secret" }),
      }),
    );
  });

  it("keeps Tuta login material only for an existing account that consented", async () => {
    const { store } = setup();
    const bundle = { mailAddress: "t@tuta.example", passphrase: "pp" };
    await store.saveTutaSecrets("t-1", bundle);
    expect(await store.loadTutaSecrets("t-1")).toBeNull();
    await store.save(
      oauthAccount({ id: "t-1", provider: "tuta", identities: [], tuta: { passphraseInKeychain: false } }),
    );
    await store.saveTutaSecrets("t-1", bundle);
    expect(await store.loadTutaSecrets("t-1")).toBeNull();
    await store.save(
      oauthAccount({ id: "t-1", provider: "tuta", identities: [], tuta: { passphraseInKeychain: true } }),
    );
    await store.saveTutaSecrets("t-1", bundle);
    expect(await store.loadTutaSecrets("t-1")).toEqual(bundle);
  });

  it.each([
    [
      "tutaKeyCache",
      "loadTutaKeyCache",
      '{"version":1,"saltBase64":"c2FsdA==","keyBase64":"a2V5","extra":3}',
      true,
    ],
    ["tutaKeyCache", "loadTutaKeyCache", '{"version":2,"saltBase64":"c2FsdA==","keyBase64":"a2V5"}', false],
    ["tutaKeyCache", "loadTutaKeyCache", '{"version":1,"saltBase64":5,"keyBase64":"a2V5"}', false],
    ["tutaKeyCache", "loadTutaKeyCache", "", false],
    ["tutaKeyCache", "loadTutaKeyCache", "{not json", false],
    ["protonKeyPassCache", "loadProtonKeyPassCache", '{"version":1,"byKey":{"k:c2FsdA==":"pass"}}', true],
    ["protonKeyPassCache", "loadProtonKeyPassCache", '{"version":1,"byKey":[]}', false],
    ["protonProfileCache", "loadProtonProfileCache", '{"version":1,"user":{"ID":"u"},"keySalts":{}}', true],
    ["protonProfileCache", "loadProtonProfileCache", '{"version":1,"keySalts":{}}', false],
  ] as const)("%s stored as %j loads as a hit: %s", async (suffix, loader, stored, hit) => {
    const { storage, store } = setup();
    await storage.set(`x:${suffix}`, stored);
    const loaded = await store[loader]("x");
    expect(loaded).toEqual(hit ? JSON.parse(stored) : null);
  });

  it("stamps version 1 on a saved Tuta key cache", async () => {
    const { store } = setup();
    await store.saveTutaKeyCache("t", { saltBase64: "cw==", keyBase64: "aw==" });
    expect(await store.loadTutaKeyCache("t")).toEqual({ saltBase64: "cw==", keyBase64: "aw==", version: 1 });
  });

  it.each([
    ["saveDavPassword", "loadDavPassword"],
    ["saveJmapBasicCredential", "loadJmapBasicCredential"],
  ] as const)("%s writes a text and removes on null or empty", async (save, load) => {
    const { store } = setup();
    await store[save]("a", "secret");
    expect(await store[load]("a")).toBe("secret");
    await store[save]("a", "");
    expect(await store[load]("a")).toBeNull();
    await store[save]("a", "again");
    await store[save]("a", null);
    expect(await store[load]("a")).toBeNull();
  });
});
