import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { defined } from "@corvanta/core/testing/defined";
import { FakeEmailAdapter } from "@corvanta/core/testing/fakeEmailAdapter";

import { findEntry } from "../stores/inbox/accountRegistryModel";
import { useInboxStore } from "../stores/inboxStore";
import {
  freshSignedInDevice,
  imapAccount,
  putVaultRecord,
  startVaultApplyDevice,
  stopLogCapture,
  type VaultApplyDevice,
} from "../testing/vaultApplyDevice";
import { registerVaultAccountHealth } from "./registerVaultAccountHealth";
import { applyVaultPullToStore, pullVault } from "./vaultFacades";
import { attemptVaultRecovery } from "./vaultRecovery";

// Another device re-entered an account's changed password; this device's copy still holds the old
// one. The vault's record reaches this device through the real pull, apply and credential store.

let device: VaultApplyDevice;
const store = () => useInboxStore.getState();
const vaultReads = () =>
  device.env.backend.received.filter((request) => request.url.split("?")[0] === "/api/vault").length;

const withPasswords = (account: StoredAccount, imap: string, smtp: string): StoredAccount => ({
  ...account,
  imap: { ...defined(account.imap), pass: imap },
  smtp: { ...defined(account.smtp), pass: smtp },
});

/** The account on this device, working (an adapter, no flag) with the password it was given. */
async function healthyHere(account: StoredAccount): Promise<void> {
  await device.tokenStore.save(account, { suppressVaultPush: true });
  store().addLockedAccount(account);
  store().replaceAccountCredentials(account.id, account, new FakeEmailAdapter({ accountId: account.id }));
}

const passwordsInStore = (id: string) => {
  const account = findEntry(store().accounts, id)?.account;
  return [account?.imap?.pass, account?.smtp?.pass];
};

beforeAll(async () => {
  device = await startVaultApplyDevice();
  registerVaultAccountHealth();
}, 30_000);
afterAll(() => device.env.close());
beforeEach(async () => {
  await freshSignedInDevice(device);
  store().setFirstSyncCompleted(true);
  return stopLogCapture;
});

describe("recovering an account's credentials from the vault", () => {
  it("takes the password another device re-entered, even from a record an earlier pull already passed", async () => {
    const mine = imapAccount("r1");
    await healthyHere(mine);
    await putVaultRecord(device, withPasswords(mine, "imap-changed", "smtp-changed"));
    // The foreground pull saw the record while the account still looked healthy: it kept its own.
    const pulled = defined(await pullVault());
    await applyVaultPullToStore(pulled);
    expect(passwordsInStore("r1")).toEqual(["imap-r1", "smtp-r1"]);

    await expect(attemptVaultRecovery("r1")).resolves.toBe("recovered");

    expect(passwordsInStore("r1")).toEqual(["imap-changed", "smtp-changed"]);
    const stored = (await device.tokenStore.loadAll()).find((account) => account.id === "r1");
    expect([stored?.imap?.pass, stored?.smtp?.pass]).toEqual(["imap-changed", "smtp-changed"]);
    expect(findEntry(store().accounts, "r1")?.needsReconnect).not.toBe(true);
    // The second report inside the minute reads nothing.
    const reads = vaultReads();
    await expect(attemptVaultRecovery("r1")).resolves.toBe("in_cooldown");
    expect(vaultReads()).toBe(reads);
  });

  it("fails when the vault holds nothing fresher, and touches no other account", async () => {
    const mine = imapAccount("r2");
    const other = imapAccount("r3");
    await healthyHere(mine);
    await healthyHere(other);
    await putVaultRecord(device, mine);
    await putVaultRecord(device, withPasswords(other, "imap-other-new", "smtp-other-new"));

    await expect(attemptVaultRecovery("r2")).resolves.toBe("failed");

    expect(passwordsInStore("r2")).toEqual(["imap-r2", "smtp-r2"]);
    expect(passwordsInStore("r3")).toEqual(["imap-r3", "smtp-r3"]);
  });
});
