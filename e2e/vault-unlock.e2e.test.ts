import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { DovecotPeer, TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { base64ToBytes } from "../packages/core/src/utils/base64";
import {
  decryptSecretBlob,
  initVaultCrypto,
  setUnlockedVek,
} from "../packages/core/src/platform/vault/vaultCrypto";
import { createWebCryptoPlatform } from "../packages/core/src/platform/vault/webCryptoPlatform";
import type { FakeAuthBackend } from "../packages/core/src/testing/fakeAuthBackend";
import { signUpInDialog } from "./support/accountDialog";
import { artifactsDir } from "./support/app";
import type { BackendThroughProxy } from "./support/backendThroughProxy";
import { startBackendPeers, stopBackendPeers } from "./support/backendPeers";
import { callHost, queryMailStore } from "./support/hostCalls";
import { focusedName, replaceText, tabTo } from "./support/pageActions";
import { connectImapWhenSignedIn } from "./support/imapSignIn";
import { readRuntimeLog } from "./support/runtimeLog";
import { startAppSession } from "./support/session";

// The vault key across restarts of the running application, against a fake backend reached at the
// build's own backend origin through a loopback proxy: a warm start opens the vault by itself; a
// cache that fails its check asks for the password.

const ADA = "ada@example.org";
const PASSWORD = "correct horse battery";
const BAG = "corvanta:vault-bag-v1";
const RAW_VEK = "corvanta:vault-raw-vek";
const LOCAL_CHECK = "corvanta:vault-local-wrap-check";

let backend: FakeAuthBackend;
let proxy: BackendThroughProxy;
let pki: TestPki;
let dovecot: DovecotPeer;

beforeAll(async () => {
  ({ pki, backend, proxy, dovecot } = await startBackendPeers());
}, 120_000);
afterAll(() => stopBackendPeers({ pki, backend, proxy, dovecot }));

const session = startAppSession({
  env: () => ({
    HOME: proxy.home,
    QTWEBENGINE_CHROMIUM_FLAGS: `--disable-gpu --proxy-server=127.0.0.1:${proxy.proxyPort}`,
  }),
});

const shot = (page: Page, name: string) => page.screenshot({ path: join(artifactsDir, `vault-${name}.png`) });

async function waitForText(page: Page, text: string, timeout = 30_000): Promise<void> {
  try {
    await page.waitForFunction((t) => document.body.innerText.includes(t), { timeout }, text);
  } catch (error) {
    await shot(page, "failure");
    const shown = await page.evaluate(() => document.body.innerText);
    throw new Error(
      `"${text}" never appeared; the page shows:\n${shown}\n${readRuntimeLog(session.dataRoot)}`,
      {
        cause: error,
      },
    );
  }
}

async function readBag(page: Page): Promise<Record<string, string>> {
  return JSON.parse(
    (await callHost<string | null>(page, "keychain_get", { account: BAG })) ?? "{}",
  ) as Record<string, string>;
}

async function restart(): Promise<Page> {
  expect(await session.app.quit()).toBe(0);
  return (await session.relaunch()).page;
}

describe("the vault key across restarts", () => {
  it("sign-up caches the key with its check; the backend only ever sees it wrapped", async () => {
    const { page } = session.app;
    await waitForText(page, "Already have an account?");
    await signUpInDialog(page, ADA, PASSWORD);
    await waitForText(page, `Signed in as ${ADA}`);

    const bag = await readBag(page);
    expect(bag[RAW_VEK]).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    expect(bag[LOCAL_CHECK]).toBeTruthy();
    expect(backend.accounts.get(ADA)?.vaultMaterial?.wrappedVek).toBeTruthy();
    for (const request of backend.received) expect(request.text).not.toContain(bag[RAW_VEK]);
    expect(readRuntimeLog(session.dataRoot)).not.toContain(bag[RAW_VEK]);
  });

  it("a restart opens the vault without asking", async () => {
    const page = await restart();
    await waitForText(page, `Signed in as ${ADA}`);
    expect(await page.evaluate(() => document.body.innerText.includes("Welcome back"))).toBe(false);
    await shot(page, "warm-start");
  });

  it("a cached key whose check fails asks for the password", async () => {
    const before = await readBag(session.app.page);
    // Another key's check: what a cache left by a different vault would hold.
    const foreign = Buffer.concat([Buffer.from([1]), Buffer.alloc(44, 7)]).toString("base64");
    await callHost(session.app.page, "keychain_set", {
      account: BAG,
      secret: JSON.stringify({ ...before, [LOCAL_CHECK]: foreign }),
    });
    const page = await restart();
    await waitForText(page, `Welcome back, ${ADA}`);
    expect(await page.evaluate(() => document.querySelector("h1 em")?.textContent)).toBe(ADA);
    await waitForText(page, "Enter your Corvanta password to unlock your accounts.");
    expect(await focusedName(page)).toBe("Password");
    expect(
      await page.evaluate(
        () => document.querySelector<HTMLButtonElement>('button[aria-label="Unlock vault"]')?.disabled,
      ),
    ).toBe(true);
    // The failed check evicted the raw key; the wrapped material stays for the password.
    expect((await readBag(page))[RAW_VEK]).toBeUndefined();
    await shot(page, "prompt");
  });

  it("a wrong password says so; the right one unlocks from the keyboard", async () => {
    const { page } = session.app;
    await page.type('input[aria-label="Password"]', "not the password");
    await page.keyboard.press("Enter");
    await waitForText(page, "Wrong password.");
    await shot(page, "wrong-password");
    await replaceText(page, 'input[aria-label="Password"]', PASSWORD);
    await tabTo(page, "Unlock vault");
    await page.keyboard.press("Enter");
    await waitForText(page, `Signed in as ${ADA}`);
    expect(await page.evaluate(() => document.body.innerText.includes("Welcome back"))).toBe(false);
    expect((await readBag(page))[RAW_VEK]).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    await shot(page, "unlocked");
  });
});

/** The IMAP form from onboarding; signed in, no guest nudge comes first. */
const connectImap = (page: Page) =>
  connectImapWhenSignedIn(page, {
    address: "ada@example.test",
    user: "ada",
    password: "pass",
    port: dovecot.port,
  });

describe("an account added while signed in", () => {
  it("is claimed and reaches the vault sealed under the device's key, retried across a restart", async () => {
    const { page } = session.app;
    // The backend is down for vault writes: the push stays queued, in the store without its password.
    backend.answers.set("POST /api/vault/batch", { status: 503, body: "maintenance" });
    await connectImap(page);
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
    await expect
      .poll(() => backend.requestsTo("/api/vault/batch").length, { timeout: 30_000 })
      .toBeGreaterThan(0);
    const [account] = await queryMailStore<{ id: string }>(page, "SELECT id FROM accounts");
    expect(backend.vault.registry.get(account?.id ?? "")).toMatchObject({ owner: ADA, provider: "imap" });
    const rows = await queryMailStore<{ key: string; mutation_json: string }>(
      page,
      "SELECT key, mutation_json FROM vault_outbox",
    );
    const upsert = rows.find((row) => row.key === `upsert:${account?.id}`);
    expect(upsert?.mutation_json).toContain('"op":"upsertAccount"');
    for (const row of rows) expect(row.mutation_json).not.toMatch(/"secret"|imapPass/);

    const restarted = await restart();
    backend.answers.delete("POST /api/vault/batch");
    await restarted.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
    await expect
      .poll(() => backend.vault.vaultOf(ADA).accounts.has(account?.id ?? ""), { timeout: 60_000 })
      .toBe(true);
    await expect
      .poll(async () => (await queryMailStore(restarted, "SELECT key FROM vault_outbox")).length)
      .toBe(0);

    const record = backend.vault.vaultOf(ADA).accounts.get(account?.id ?? "");
    initVaultCrypto(createWebCryptoPlatform());
    setUnlockedVek(base64ToBytes((await readBag(restarted))[RAW_VEK] ?? ""));
    expect(await decryptSecretBlob(record?.secretCiphertext ?? "")).toMatchObject({
      imapPass: "pass",
      imapConfig: { host: "127.0.0.1", port: dovecot.port, user: "ada" },
    });
    for (const request of backend.received) expect(request.text).not.toMatch(/"imapPass"|"secret"/);
    expect(backend.vault.plaintextSeen).toEqual([]);
    expect(readRuntimeLog(session.dataRoot)).not.toMatch(/imapPass/);
    await shot(restarted, "account-pushed");
  });
});
