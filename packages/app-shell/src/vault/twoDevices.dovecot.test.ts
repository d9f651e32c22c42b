import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { initVaultCrypto } from "@corvanta/core/platform/vault/vaultCrypto";
import { generateFreshVaultMaterial } from "@corvanta/core/platform/vault/vaultSignin";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";
import { defined } from "@corvanta/core/testing/defined";
import { FakeAuthBackend } from "@corvanta/core/testing/fakeAuthBackend";
import { type DovecotPeer, makeTestPki, startDovecot } from "@corvanta/desktop-shared/testing/loopbackPeers";

import { until } from "../testing/until";
import type { VaultMergeChoice } from "../stores/inbox/accountTypes";
import type { DeviceReport } from "../testing/convergence/deviceAgent";
import { startDeviceProcesses, type DeviceProcess } from "../testing/convergence/deviceProcess";

// Dovecot takes this password as well as its usual one, so a leak of it is unmistakable.
const IMAP_PASSWORD = "dove-7f3e-91ac-secret";
const PASSWORD = "correct horse";

let backend: FakeAuthBackend;
let dovecot: DovecotPeer;
let a: DeviceProcess;
let b: DeviceProcess;
let user = 0;

/** A new backend user with vault material: each row starts from an empty vault. */
async function newUser(): Promise<string> {
  user += 1;
  const email = `user${user}@example.org`;
  const fresh = await generateFreshVaultMaterial(PASSWORD);
  backend.addAccount(email, PASSWORD, {
    kekSalt: fresh.kekSalt,
    wrappedVek: fresh.wrappedVek,
    kekVersion: 1,
    vaultWrapCheck: fresh.vaultWrapCheck,
    kekIterations: fresh.kekIterations,
  });
  return email;
}

const vaultOf = (email: string) => backend.vault.vaultOf(email);
let current = "";
const record = (id: string) => vaultOf(current).accounts.get(id);
const sameAccounts = (one: DeviceReport, other: DeviceReport) => {
  expect(one.accounts).toEqual(other.accounts);
  expect(one.rows).toEqual(other.rows);
  expect(one.passwords).toEqual(other.passwords);
};

async function both(): Promise<[DeviceReport, DeviceReport]> {
  return [await a.call("report"), await b.call("report")];
}

beforeAll(async () => {
  initVaultCrypto(createWebCryptoPlatform());
  backend = await new FakeAuthBackend().start();
  const pki = makeTestPki();
  dovecot = await startDovecot(pki, {
    imaps: true,
    configExtra: `passdb {\n  driver = static\n  args = password=${IMAP_PASSWORD}\n}\n`,
  });
  const devices = await startDeviceProcesses(["a", "b"], {
    apiBase: backend.base,
    imapPort: dovecot.imapsPort ?? dovecot.port,
    imapPassword: IMAP_PASSWORD,
    extraCa: pki.caPem,
  });
  a = defined(devices.a, "device a");
  b = defined(devices.b, "device b");
}, 120_000);

afterAll(async () => {
  await Promise.all([a?.stop(), b?.stop()]);
  await dovecot?.stop();
  await backend?.stop();
}, 60_000);

describe("two devices on one vault converge", () => {
  let email: string;

  beforeAll(async () => {
    email = await newUser();
    current = email;
    await a.call("signIn", email, PASSWORD);
  }, 60_000);

  it("B adopts A's account: it lists Dovecot's mailboxes and holds the password only in its credential store", async () => {
    await a.call("addImapAccount", "work", "ada");
    await until(() => vaultOf(email).accounts.has("work"), "A's record in the vault");
    expect(await b.call("signIn", email, PASSWORD)).toBe(false);
    expect(await b.call("mailboxNames", "work")).toContain("INBOX");
    const [onA, onB] = await both();
    sameAccounts(onA, onB);
    expect(onB.passwords).toEqual({ work: IMAP_PASSWORD });
    expect(await b.call("placesHolding", IMAP_PASSWORD)).toEqual([]);
    expect(backend.received.some((request) => request.text.includes(IMAP_PASSWORD))).toBe(false);
  });

  it.each([
    ["approved, it is added", "approve", true],
    ["declined, it is not", "decline", false],
  ] as const)("a later account is queued as from another device; %s", async (_name, choice, added) => {
    const id = `later-${choice}`;
    await a.call("addImapAccount", id, `ada-${choice}`);
    await until(() => vaultOf(email).accounts.has(id), "the later record");
    await b.call("pull");
    const queued = await b.call("report");
    expect(queued.pendingRemote).toEqual([`${id}:Another device`]);
    expect(queued.accounts.map((account) => account.id)).not.toContain(id);
    await b.call(choice, id);
    await b.call("pull");
    const ids = (await b.call("report")).accounts.map((account) => account.id);
    expect(ids.includes(id)).toBe(added);
    // The declined account stays A's alone; A drops it so the later rows compare whole devices.
    if (!added) {
      await a.call("remove", id);
      await b.call("pull");
    }
    const [onA, onB] = await both();
    sameAccounts(onA, onB);
  });

  it("edits follow; an emptied signature clears; B's edit held while its pushes fail wins on both", async () => {
    await a.call("edit", "work", { displayName: "Work (A)", signature: "-- Ada", color: "#aa0000" });
    await until(() => record("work")?.signature === "-- Ada", "A's edit in the vault");
    await b.call("pull");
    expect((await b.call("report")).accounts.find((x) => x.id === "work")).toMatchObject({
      displayName: "Work (A)",
      signature: "-- Ada",
      color: "#aa0000",
    });
    await a.call("edit", "work", { signature: "" });
    await until(() => record("work")?.signature === "", "the cleared signature in the vault");
    await b.call("pull");
    expect((await b.call("report")).accounts.find((x) => x.id === "work")?.signature).toBe("");

    backend.answers.set("POST /api/vault/batch", { status: 503, body: { error: "busy" } });
    await b.call("edit", "work", { displayName: "Work (B)" });
    await b.call("flush").catch(() => undefined);
    await b.call("pull");
    expect((await b.call("report")).accounts.find((x) => x.id === "work")?.displayName).toBe("Work (B)");
    backend.answers.delete("POST /api/vault/batch");
    await b.call("flush");
    await until(() => record("work")?.displayName === "Work (B)", "B's edit in the vault");
    await a.call("pull");
    const [onA, onB] = await both();
    expect(onA.accounts.find((x) => x.id === "work")?.displayName).toBe("Work (B)");
    sameAccounts(onA, onB);
  });

  it("accountOrder and swipeConfig reach B, themeMode does not", async () => {
    await a.call("setSettings", {
      accountOrder: ["later-approve", "work"],
      swipeLeftLong: "star",
      themeMode: "dark",
    });
    await a.call("flush");
    await b.call("pull");
    const [onA, onB] = await both();
    expect(onB.accountOrder.slice(0, 2)).toEqual(["later-approve", "work"]);
    expect(onB.swipeLeftLong).toBe("star");
    expect(onA.themeMode).toBe("dark");
    expect(onB.themeMode).not.toBe("dark");
  });

  it("a record the vault lost comes back from the device holding it", async () => {
    vaultOf(email).accounts.delete("later-approve");
    await a.call("pullSnapshot");
    await until(() => vaultOf(email).accounts.has("later-approve"), "the record sent again");
    await b.call("pullSnapshot");
    const [onA, onB] = await both();
    sameAccounts(onA, onB);
  });

  it("a removal reaches B, B's stale edit is dropped, and the account never returns", async () => {
    await a.call("remove", "later-approve");
    expect(vaultOf(email).tombstones.has("later-approve")).toBe(true);
    await b.call("edit", "later-approve", { displayName: "edited after removal" });
    await b.call("flush");
    await b.call("pull");
    await a.call("pullSnapshot");
    await b.call("pullSnapshot");
    // The removal's local clean-up (the account's row among it) runs behind the pull that brought it.
    await until(
      async () => !(await b.call("report")).rows.some((row) => row.id === "later-approve"),
      "B's row of the removed account deleted",
    );
    const [onA, onB] = await both();
    expect(onB.accounts.map((x) => x.id)).not.toContain("later-approve");
    expect(vaultOf(email).accounts.has("later-approve")).toBe(false);
    sameAccounts(onA, onB);
  });
});

describe("accounts on both sides at a first sign-in ask the user", () => {
  it.each<[VaultMergeChoice, ("local" | "vault")[]]>([
    ["vault", ["vault"]],
    ["local", ["local"]],
    ["merge", ["local", "vault"]],
  ])("%s", async (choice, kept) => {
    // Ids differ per row: the backend's registry remembers each id's owner.
    const ids = { local: `local-${choice}`, vault: `vault-${choice}` };
    const onB = kept.map((side) => ids[side]);
    const email = await newUser();
    current = email;
    await a.call("signOut");
    await b.call("signOut");
    await a.call("signIn", email, PASSWORD);
    await a.call("addImapAccount", ids.vault, `vault-${choice}`);
    await until(() => vaultOf(email).accounts.has(ids.vault), "A's record");
    await b.call("addImapAccount", ids.local, `local-${choice}`, { push: false });
    expect(await b.call("signIn", email, PASSWORD, choice)).toBe(true);
    const reportB = await b.call("report");
    expect(reportB.accounts.map((account) => account.id)).toEqual(onB);
    if (kept.includes("local")) {
      await until(() => vaultOf(email).accounts.has(ids.local), "B's account in the vault");
      await a.call("pull");
      await a.call("approve", ids.local);
    }
    if (!kept.includes("vault")) {
      await a.call("remove", ids.vault);
      await b.call("pull");
    }
    const [reportA, reportBAfter] = await both();
    sameAccounts(reportA, reportBAfter);
  });
});
