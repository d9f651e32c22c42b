import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { isVaultUnlocked, lockVault, setUnlockedVek } from "@corvanta/core/platform/vault/vaultCrypto";
import { getVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import { generateFreshVaultMaterial } from "@corvanta/core/platform/vault/vaultSignin";
import type { VaultBatchRequest } from "@corvanta/core/platform/vault/vaultRecords";
import { defined } from "@corvanta/core/testing/defined";
import { mailStoreAccountRows } from "@corvanta/database/mailStoreAccountRows";

import { getDesktopVault } from "../shells/desktopVault";
import { useAuthStore } from "../stores/authStore";
import { useInboxStore } from "../stores/inboxStore";
import {
  freshSignedInDevice,
  imapAccount,
  putVaultRecord,
  startVaultApplyDevice,
  stopLogCapture,
  storeEntry,
  tombstoneVaultRecord,
  until,
  vaultOf,
  type VaultApplyDevice,
} from "../testing/vaultApplyDevice";
import { getVaultApplyDrops, recordVaultApplyDrop, VAULT_APPLY_DROPS_KEPT } from "./vaultApplyDrops";
import { pullAndApplyVault } from "./vaultApplyInit";
import { applyVaultPullToStore, pullVault } from "./vaultFacades";
import { forceSnapshotOnNextPull, getLastVaultVersion } from "./vaultPull";

let device: VaultApplyDevice;
const store = () => useInboxStore.getState();
const ids = () => store().accounts.map((entry) => entry.account.id);
const dropsOf = (id: string) => getVaultApplyDrops().filter((drop) => drop.accountId === id);
const batches = () =>
  device.env.backend
    .requestsTo("/api/vault/batch")
    .map((request) => JSON.parse(request.text) as VaultBatchRequest);
const upsertedIds = () =>
  batches().flatMap((batch) =>
    batch.mutations.flatMap((mutation) => (mutation.op === "upsertAccount" ? [mutation.account.id] : [])),
  );

async function storedPassword(id: string): Promise<string | undefined> {
  return (await device.tokenStore.loadAll()).find((account) => account.id === id)?.imap?.pass;
}

/** A local account as start-up leaves it: saved without a push, in the store with its adapter. */
async function localAccount(account: StoredAccount, flags: { needsReconnect?: boolean } = {}): Promise<void> {
  await device.tokenStore.save(account, { suppressVaultPush: true });
  useInboxStore.setState({
    accounts: [
      ...store().accounts,
      {
        account,
        adapter: null,
        syncSkipUntil: null,
        capabilities: { mail: true, calendar: false, contacts: false },
        ...(flags.needsReconnect ? { needsReconnect: true } : {}),
      },
    ],
  });
}

beforeAll(async () => {
  device = await startVaultApplyDevice();
}, 30_000);
afterAll(() => device.env.close());
beforeEach(async () => {
  await freshSignedInDevice(device);
  return stopLogCapture;
});

describe("a snapshot routes each record to the entry it needs", () => {
  it("an empty device adopts the default record as the active account, with its password only in the credential store", async () => {
    await putVaultRecord(device, imapAccount("work"));
    await pullAndApplyVault();
    expect(store().account?.id).toBe("work");
    expect(storeEntry("work")?.adapter).not.toBeNull();
    expect(await storedPassword("work")).toBe("imap-work");
    const row = JSON.stringify(await mailStoreAccountRows.get("work"));
    expect(row).toContain("work@example.org");
    expect(row).not.toContain("imap-work");
    expect(device.lines.some((line) => line.includes("imap-work"))).toBe(false);
    expect(getLastVaultVersion()).toBe(vaultOf(device).version);
  });

  it.each([
    ["a healthy account keeps its own password", false, "local-pass"],
    ["an account flagged for reconnection takes the vault's", true, "vault-pass"],
  ])("%s; both take the vault's name and an emptied signature", async (_name, needsReconnect, expected) => {
    const base = imapAccount("home", { signature: "-- old" });
    await localAccount({ ...base, imap: { ...defined(base.imap), pass: "local-pass" } }, { needsReconnect });
    await putVaultRecord(device, {
      ...base,
      displayName: "Home, renamed",
      signature: "",
      color: "#3366ff",
      imap: { ...defined(base.imap), pass: "vault-pass" },
    });
    await pullAndApplyVault();
    const entry = storeEntry("home");
    expect(entry?.account).toMatchObject({ displayName: "Home, renamed", signature: "", color: "#3366ff" });
    expect(entry?.account.imap?.pass).toBe(expected);
    expect(entry?.needsReconnect ?? false).toBe(false);
  });

  it("a local account found by provider and address keeps this device's id", async () => {
    await localAccount(imapAccount("local-id", { email: "Shared@Example.org" }));
    await putVaultRecord(
      device,
      imapAccount("vault-id", { email: "shared@example.org", displayName: "From the vault" }),
    );
    await pullAndApplyVault();
    expect(ids()).toEqual(["local-id"]);
    expect(storeEntry("local-id")?.account.displayName).toBe("From the vault");
  });

  it("a record that does not open becomes a locked entry with no credential, never a working account", async () => {
    await putVaultRecord(device, imapAccount("sealed"));
    const record = defined(vaultOf(device).accounts.get("sealed"));
    record.secretCiphertext = "AAAA" + record.secretCiphertext.slice(4);
    await pullAndApplyVault();
    const entry = storeEntry("sealed");
    expect(entry?.locked).toBe(true);
    expect(entry?.account.tokens.accessToken).toBe("");
    expect(entry?.account.imap).toBeUndefined();
  });

  it("a calendar-only account is added without mail", async () => {
    await putVaultRecord(device, {
      ...imapAccount("cal"),
      provider: "dav",
      imap: undefined,
      smtp: undefined,
      dav: { serverUrl: "https://dav.example.org/" },
      davPass: "dav-pass",
    } as StoredAccount);
    await pullAndApplyVault();
    expect(storeEntry("cal")).toMatchObject({ adapter: null, capabilities: { mail: false, calendar: true } });
  });

  it("two applies of one pull add an account once", async () => {
    await putVaultRecord(device, imapAccount("once"));
    const pulled = await pullVault();
    await Promise.all([applyVaultPullToStore(defined(pulled)), applyVaultPullToStore(defined(pulled))]);
    expect(ids()).toEqual(["once"]);
  });
});

describe("after the first sync a delta's new account waits for the user", () => {
  beforeEach(async () => {
    await putVaultRecord(device, imapAccount("first"));
    await pullAndApplyVault();
    store().setFirstSyncCompleted(true);
    await putVaultRecord(device, imapAccount("later"));
  });

  it("queued as from another device, then added once approved", async () => {
    await pullAndApplyVault();
    expect(ids()).toEqual(["first"]);
    expect(store().pendingRemoteAccountAdds).toMatchObject([
      { accountId: "later", accountEmail: "later@example.org", originDeviceLabel: "Another device" },
    ]);
    expect(dropsOf("later")[0]?.reason).toBe("cross-device-gated");
    store().markRemoteAccountApproved("later");
    store().acceptPendingRemoteAccount("later");
    defined(vaultOf(device).accounts.get("later")).changedAt = vaultOf(device).version + 1;
    vaultOf(device).version += 1;
    await pullAndApplyVault();
    expect(ids()).toEqual(["first", "later"]);
  });

  it("declined, it stays out even when a snapshot brings it again", async () => {
    await pullAndApplyVault();
    store().declinePendingRemoteAccount("later");
    forceSnapshotOnNextPull();
    await pullAndApplyVault();
    expect(ids()).toEqual(["first"]);
  });
});

describe("drop records", () => {
  it.each([
    ["pending-local-delete", () => useInboxStore.setState({ pendingLocalAccountDeletes: new Set(["gone"]) })],
    ["device-only-deleted", () => useInboxStore.setState({ deviceOnlyDeletedAccountIds: new Set(["gone"]) })],
  ])("%s: the record is not applied", async (reason, gate) => {
    gate();
    await putVaultRecord(device, imapAccount("gone"));
    await pullAndApplyVault();
    expect(ids()).toEqual([]);
    expect(dropsOf("gone")[0]?.reason).toBe(reason);
    expect(device.lines).toContain(`warn [vaultApply] dropped account gone (provider=imap) reason=${reason}`);
  });

  it("a record tombstoned in the same payload is dropped, removed, and never re-sent as absent", async () => {
    const account = imapAccount("twice");
    await localAccount(account);
    await putVaultRecord(device, account);
    const record = defined(vaultOf(device).accounts.get("twice"));
    tombstoneVaultRecord(device, account);
    vaultOf(device).accounts.set("twice", record);
    await pullAndApplyVault();
    expect(dropsOf("twice")[0]?.reason).toBe("tombstoned-and-upserted");
    await until(() => storeEntry("twice") === undefined, "the tombstoned account to go");
    expect(upsertedIds()).not.toContain("twice");
  });

  it("keeps the newest 64, newest first", () => {
    for (let i = 0; i <= VAULT_APPLY_DROPS_KEPT; i += 1)
      recordVaultApplyDrop(`a${i}`, "imap", "merge-failed", i);
    const drops = getVaultApplyDrops();
    expect(drops).toHaveLength(VAULT_APPLY_DROPS_KEPT);
    expect(drops[0]?.accountId).toBe(`a${VAULT_APPLY_DROPS_KEPT}`);
    expect(drops.some((drop) => drop.accountId === "a0")).toBe(false);
  });
});

describe("a locked vault defers new accounts until it opens", () => {
  const three = ["n1", "n2", "n3"];

  async function expectDeferredThenApplied(): Promise<void> {
    expect(three.map((id) => dropsOf(id)[0]?.reason)).toEqual(Array(3).fill("vault-locked-deferred"));
    expect(getDesktopVault().hasLockedDeferred()).toBe(true);
    expect(device.lines).toContain(
      "info [vaultApply] dropped account n1 (provider=imap) reason=vault-locked-deferred",
    );
    // The records were skipped: the next pull reads them again from a snapshot.
    expect(getLastVaultVersion()).toBe(0);
    setUnlockedVek(defined(device.vek));
    await until(() => three.every((id) => storeEntry(id)?.adapter), "the deferred accounts");
    expect(await storedPassword("n2")).toBe("imap-n2");
    await until(() => !getDesktopVault().hasLockedDeferred(), "the deferral to clear");
  }

  it("from a first snapshot", async () => {
    for (const id of three) await putVaultRecord(device, imapAccount(id));
    lockVault();
    await pullAndApplyVault();
    expect(ids()).toEqual([]);
    await expectDeferredThenApplied();
  });

  it("from a delta after a complete apply", async () => {
    await putVaultRecord(device, imapAccount("first"));
    await pullAndApplyVault();
    store().setFirstSyncCompleted(true);
    for (const id of three) await putVaultRecord(device, imapAccount(id));
    lockVault();
    await pullAndApplyVault();
    expect(ids()).toEqual(["first"]);
    await expectDeferredThenApplied();
  });
});

describe("only tombstones remove accounts", () => {
  it("a snapshot's tombstone removes the local account", async () => {
    const account = imapAccount("removed");
    await localAccount(account);
    tombstoneVaultRecord(device, account);
    await pullAndApplyVault();
    await until(() => storeEntry("removed") === undefined, "the removal");
    await until(async () => (await mailStoreAccountRows.get("removed")) === null, "its row to go");
    expect(await device.tokenStore.loadAll()).toEqual([]);
  });

  it("a local account the snapshot lacks stays, and its record is sent again", async () => {
    device.env.backend.vault.registry.clear();
    await localAccount(imapAccount("lost"));
    await putVaultRecord(device, imapAccount("other"));
    await pullAndApplyVault();
    expect(ids()).toContain("lost");
    expect(device.lines).toContain(
      "warn [vaultApply] local account lost (lost@example.org) absent from vault snapshot — pushing to resurrect the vault row.",
    );
    await until(() => vaultOf(device).accounts.has("lost"), "the resurrected record");
    expect(device.env.backend.vault.registry.get("lost")?.owner).toBe("ada@example.org");
  });
});

describe("the vault key before any record is opened", () => {
  it("a new key version whose wrap check still opens goes on and caches the version", async () => {
    await putVaultRecord(device, imapAccount("healed"));
    defined(device.env.backend.accounts.get("ada@example.org")?.vaultMaterial).kekVersion = 2;
    await pullAndApplyVault();
    expect(storeEntry("healed")?.adapter).not.toBeNull();
    expect((await getVaultKeychain()?.loadMaterial())?.kekVersion).toBe(2);
  });

  it.each([
    ["a reset elsewhere (the check no longer opens)", "kek_version_stale"],
    ["a wrap check of another key", "sentinel-mismatch"],
  ] as const)("%s locks the vault and applies nothing", async (_name, reason) => {
    await putVaultRecord(device, imapAccount("stale"));
    const other = await generateFreshVaultMaterial("another password");
    const material = defined(device.env.backend.accounts.get("ada@example.org")?.vaultMaterial);
    material.vaultWrapCheck = other.vaultWrapCheck;
    if (reason === "kek_version_stale") material.kekVersion = 2;
    await pullAndApplyVault();
    expect(ids()).toEqual([]);
    expect(isVaultUnlocked()).toBe(false);
    expect(useAuthStore.getState().vaultLockReason).toBe(reason);
    expect(getLastVaultVersion()).toBe(0);
  });
});

describe("a recovery apply for one account", () => {
  it("replaces the target's own credentials even while healthy, and leaves the other records alone", async () => {
    const base = imapAccount("target");
    await localAccount({ ...base, imap: { ...defined(base.imap), pass: "stale-pass" } });
    await putVaultRecord(device, { ...base, imap: { ...defined(base.imap), pass: "re-entered" } });
    await putVaultRecord(device, imapAccount("bystander"));
    const pulled = defined(await pullVault());
    await applyVaultPullToStore(pulled, { targetAccountId: "target" });
    expect(storeEntry("target")?.account.imap?.pass).toBe("re-entered");
    expect(await storedPassword("target")).toBe("re-entered");
    expect(storeEntry("bystander")).toBeUndefined();
    expect(dropsOf("bystander")[0]?.reason).toBe("cross-device-gated");
  });
});

describe("an IMAP account whose record lacks its server settings", () => {
  it("is sent once in a run so the record gains them", async () => {
    const account = imapAccount("bare");
    await localAccount(account);
    device.env.backend.vault.registry.set("bare", {
      owner: "ada@example.org",
      provider: "imap",
      email: account.email,
    });
    await putVaultRecord(device, { ...account, imap: undefined, smtp: undefined });
    await pullAndApplyVault();
    await until(() => upsertedIds().includes("bare"), "the upgrade push");
    forceSnapshotOnNextPull();
    await pullAndApplyVault();
    await new Promise((done) => setTimeout(done, 300));
    expect(upsertedIds().filter((id) => id === "bare")).toHaveLength(1);
  });
});
