import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { DovecotPeer, TestPki } from "../desktop-shared/src/testing/loopbackPeers";
import { storedToVault } from "../packages/core/src/platform/vault/accountMerge";
import { initVaultCrypto, setUnlockedVek } from "../packages/core/src/platform/vault/vaultCrypto";
import { generateFreshVaultMaterial } from "../packages/core/src/platform/vault/vaultSignin";
import { encryptVaultUpsert } from "../packages/core/src/platform/vault/vaultUpsertEncryption";
import { createWebCryptoPlatform } from "../packages/core/src/platform/vault/webCryptoPlatform";
import type { FakeAuthBackend } from "../packages/core/src/testing/fakeAuthBackend";
import { signInInDialog } from "./support/accountDialog";
import { artifactsDir } from "./support/app";
import type { BackendThroughProxy } from "./support/backendThroughProxy";
import { startBackendPeers, stopBackendPeers } from "./support/backendPeers";
import { declineFirstAccountPrompt, signInWithImap } from "./support/imapSignIn";
import { clickButton, textWaiter } from "./support/pageActions";
import { readRuntimeLog } from "./support/runtimeLog";
import { startAppSession } from "./support/session";

// A device that already holds an account signs in to a vault that holds another: the first sync asks
// which set to keep, in the running application.

const ADA = "ada@example.org";
const PASSWORD = "correct horse battery";

let backend: FakeAuthBackend;
let proxy: BackendThroughProxy;
let pki: TestPki;
let dovecot: DovecotPeer;

beforeAll(async () => {
  ({ pki, backend, proxy, dovecot } = await startBackendPeers());
  // Ada's vault already holds an account another device added.
  initVaultCrypto(createWebCryptoPlatform());
  const fresh = await generateFreshVaultMaterial(PASSWORD);
  backend.addAccount(ADA, PASSWORD, {
    kekSalt: fresh.kekSalt,
    wrappedVek: fresh.wrappedVek,
    kekVersion: 1,
    vaultWrapCheck: fresh.vaultWrapCheck,
    kekIterations: fresh.kekIterations,
  });
  setUnlockedVek(fresh.vek);
  const server = { host: "127.0.0.1", port: dovecot.port, secure: false, user: "bob", pass: "pass" };
  const record = await encryptVaultUpsert(
    storedToVault(
      {
        id: "from-laptop",
        provider: "imap",
        email: "bob@example.test",
        displayName: "Bob on the laptop",
        identities: [],
        tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
        session: null,
        imap: server,
        smtp: server,
      },
      0,
    ),
  );
  const vault = backend.vault.vaultOf(ADA);
  vault.version = 1;
  vault.accounts.set(record.id, { ...record, version: 1, changedAt: 1 });
  vault.initializedAt = new Date().toISOString();
}, 120_000);
afterAll(() => stopBackendPeers({ pki, backend, proxy, dovecot }));

const session = startAppSession({
  env: () => ({
    HOME: proxy.home,
    QTWEBENGINE_CHROMIUM_FLAGS: `--disable-gpu --proxy-server=127.0.0.1:${proxy.proxyPort}`,
  }),
});

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `vault-merge-${name}.png`) });
const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => session.dataRoot,
);

describe("accounts on both sides at sign-in", () => {
  it("the first sync asks; merging keeps both accounts", async () => {
    const { page } = session.app;
    await signInWithImap(page, {
      address: "ada@example.test",
      user: "ada",
      password: "pass",
      port: dovecot.port,
    });
    await declineFirstAccountPrompt(page);
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });

    await page.focus('button[aria-label="Account menu"]');
    await page.keyboard.press("Enter");
    await page.waitForSelector("[data-context-menu]");
    await page.click("[data-context-menu] ::-p-text(Sign in or create account)");
    await signInInDialog(page, ADA, PASSWORD);

    const prompt = '[role="dialog"][aria-label="Accounts in two places"]';
    await page.waitForSelector(prompt, { timeout: 30_000 });
    const text = await page.$eval(prompt, (node) => (node as HTMLElement).innerText);
    expect(text).toContain("Accounts in two places");
    await shot(page, "prompt");
    await clickButton(page, "Merge both sets", prompt);
    await waitForText(page, "Bob on the laptop");
    await page.waitForFunction((selector) => document.querySelector(selector) === null, {}, prompt);
    // Registered while signed out, this device's account belongs to the guest session on the backend: the
    // claim for Ada is refused, so the account stays on this device, never wiped by a refused push.
    await new Promise((done) => setTimeout(done, 3_000));
    expect(await page.evaluate(() => document.body.innerText)).toContain("Example");
    expect(readRuntimeLog(session.dataRoot)).not.toContain("wiping local entry");
    await shot(page, "merged");
  });
});
