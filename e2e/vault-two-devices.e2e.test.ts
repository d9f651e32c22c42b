import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../desktop-shared/src/testing/loopbackPeers";
import { FakeAuthBackend } from "../packages/core/src/testing/fakeAuthBackend";
import { signInInDialog, signUpInDialog } from "./support/accountDialog";
import { artifactsDir } from "./support/app";
import { startBackendThroughProxy, type BackendThroughProxy } from "./support/backendThroughProxy";
import { queryMailStore } from "./support/hostCalls";
import { connectImapWhenSignedIn, declineFirstAccountPrompt, signInWithImap } from "./support/imapSignIn";
import { tabTo, textWaiter } from "./support/pageActions";
import { readRuntimeLog } from "./support/runtimeLog";
import { startAppSession, type AppSession } from "./support/session";

// Two running instances of the application, each with its own display, data folder and Secret
// Service, signed in to one backend account (a fake reached at the build's backend origin through a
// loopback proxy) beside one Dovecot: accounts added on one reach the other without a password typed.
// A has the vault's first account; B brings one of its own and is asked how to merge; A, which read
// the vault before, is then offered B's account at its next return to the front.

const ADA = "ada@corvanta.test";
const PASSWORD = "correct horse battery";
const address = (user: string) => `${user}@example.test`;

let backend: FakeAuthBackend;
let proxies: BackendThroughProxy[] = [];
let pki: TestPki;
let dovecot: DovecotPeer;

beforeAll(async () => {
  pki = makeTestPki();
  backend = await new FakeAuthBackend().start();
  const [proxyA, proxyB, peer] = await Promise.all([
    startBackendThroughProxy(backend.base),
    startBackendThroughProxy(backend.base),
    startDovecot(pki, { plaintext: true, configExtra: "ssl = no" }),
  ]);
  proxies = [proxyA, proxyB];
  dovecot = peer;
}, 120_000);
afterAll(async () => {
  await Promise.all(proxies.map((proxy) => proxy.stop()));
  await backend?.stop();
  await dovecot?.stop();
  pki?.remove();
});

function device(index: number): AppSession {
  return startAppSession({
    env: () => {
      const proxy = proxies[index];
      if (!proxy) throw new Error("the proxies start first");
      return {
        HOME: proxy.home,
        QTWEBENGINE_CHROMIUM_FLAGS: `--disable-gpu --proxy-server=127.0.0.1:${proxy.proxyPort}`,
      };
    },
  });
}

const deviceA = device(0);
const deviceB = device(1);

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `vault-two-devices-${name}.png`) });
const waitOnA = textWaiter(
  (page) => shot(page, "failure-a"),
  () => deviceA.dataRoot,
);
const waitOnB = textWaiter(
  (page) => shot(page, "failure-b"),
  () => deviceB.dataRoot,
);

/** The sidebar's account rows, by their accessible names. */
const accountRows = (page: Page) =>
  page.$$eval('aside[aria-label="Sidebar"] [aria-label="Accounts"] [role="button"]', (rows) =>
    rows.map((row) => row.getAttribute("aria-label") ?? ""),
  );

async function sidebarListsEventually(page: Page, addresses: string[], dataRoot: string): Promise<void> {
  const deadline = Date.now() + 60_000;
  for (;;) {
    const rows = await accountRows(page).catch(() => [] as string[]);
    if (addresses.every((wanted) => rows.some((row) => row.includes(wanted)))) return;
    if (Date.now() > deadline)
      throw new Error(`the sidebar shows ${JSON.stringify(rows)}:\n${readRuntimeLog(dataRoot)}`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

/** The IMAP form of a signed-in user (no guest nudge first), from onboarding or "Add Account…". */
const connectImapSignedIn = (page: Page, user: string) =>
  connectImapWhenSignedIn(page, { address: address(user), user, password: "pass", port: dovecot.port });

const vaultHolds = (user: string) =>
  [...backend.vault.vaultOf(ADA).accounts.values()].some((record) => record.email === address(user));

const vaultReads = () =>
  backend.received.filter((request) => request.method === "GET" && request.url.startsWith("/api/vault"))
    .length;
let firstForegroundPullAt = 0;

/** Tells the page the window came back to the front, as the window manager's activation does. */
const bringToFront = (page: Page) =>
  page.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));

describe("one backend account on two devices", () => {
  it("device A signs up and connects an IMAP account, which reaches the vault", async () => {
    const { page } = deviceA.app;
    await waitOnA(page, "Already have an account?");
    await signUpInDialog(page, ADA, PASSWORD);
    await waitOnA(page, `Signed in as ${ADA}`);

    await connectImapSignedIn(page, "ada");
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
    await declineFirstAccountPrompt(page);
    await expect.poll(() => vaultHolds("ada"), { timeout: 60_000 }).toBe(true);

    // A's first return to the front reads the whole vault; later ones read what changed since.
    const reads = vaultReads();
    await bringToFront(page);
    await expect.poll(vaultReads, { timeout: 30_000 }).toBeGreaterThan(reads);
    firstForegroundPullAt = Date.now();
  });

  it("device B, holding an account of its own, signs in and is asked about accounts in two places", async () => {
    const { page } = deviceB.app;
    // Offline for the backend: the account is this device's alone, with no guest session behind it.
    backend.answers.set("POST /api/auth/guest-invite", { status: 503, body: {} });
    await signInWithImap(page, {
      address: address("carol"),
      user: "carol",
      password: "pass",
      port: dovecot.port,
    });
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
    await declineFirstAccountPrompt(page);
    backend.answers.delete("POST /api/auth/guest-invite");

    await page.click('button[aria-label="Account menu"]');
    await page.waitForSelector('[role="menu"]');
    await page.click('[role="menu"] ::-p-text(Sign in or create account…)');
    await signInInDialog(page, ADA, PASSWORD);

    const dialog = '[role="dialog"][aria-label="Accounts in two places"]';
    await page.waitForSelector(dialog, { timeout: 60_000 });
    await waitOnB(page, "This device has 1 local account, and your Corvanta vault has 1.");
    await shot(page, "accounts-in-two-places");

    // The first choice takes the focus: the keyboard alone answers.
    await tabTo(page, "Merge both sets");
    await page.keyboard.press("Enter");
    await page.waitForFunction((selector) => document.querySelector(selector) === null, {}, dialog);
  });

  it("B shows A's account beside its own, with A's password taken from the vault", async () => {
    const { page } = deviceB.app;
    await sidebarListsEventually(page, [address("ada"), address("carol")], deviceB.dataRoot);
    await shot(page, "adopted");

    // A's account works on B: its adapter lists Dovecot's folders, and no row holds its password.
    await expect
      .poll(
        async () =>
          (
            await queryMailStore<{ n: number }>(
              page,
              "SELECT COUNT(*) AS n FROM mailboxes m JOIN accounts a ON a.id = m.account_id WHERE a.email = ?",
              [address("ada")],
            )
          )[0]?.n ?? 0,
        { timeout: 60_000 },
      )
      .toBeGreaterThan(0);
    const rows = await queryMailStore<Record<string, unknown>>(page, "SELECT * FROM accounts");
    expect(JSON.stringify(rows)).not.toContain('"pass"');
    // B's own account reached the vault too, and the account menu tells of the vault's state.
    await expect.poll(() => vaultHolds("carol"), { timeout: 60_000 }).toBe(true);
    await page.click('button[aria-label="Account menu"]');
    await page.waitForSelector('[role="menu"]');
    // The line follows the outbox: sent, or the changes still on their way.
    await page.waitForFunction(
      () => /Cloud sync: up to date|Syncing \d+ changes?\u2026/.test(document.body.innerText),
      { timeout: 30_000 },
    );
    await shot(page, "vault-status");
    await page.keyboard.press("Escape");
  });

  it("the account B brought is offered on A at its next return to the front, and the keyboard adds it", async () => {
    const page = deviceA.app.page;
    // The front-window pull runs at most every 30 s.
    await new Promise((resolve) =>
      setTimeout(resolve, Math.max(0, firstForegroundPullAt + 31_000 - Date.now())),
    );
    await bringToFront(page);
    const line = `Another device added ${address("carol")}`;
    await waitOnA(page, line, 60_000);
    expect(await accountRows(page)).not.toContainEqual(expect.stringContaining(address("carol")));
    await shot(page, "another-device-added");

    await page.focus('[role="region"][aria-label="Accounts from Another device"] button');
    await tabTo(page, "Add to this device");
    await page.keyboard.press("Enter");
    await sidebarListsEventually(page, [address("ada"), address("carol")], deviceA.dataRoot);
    expect(await page.evaluate((text) => document.body.innerText.includes(text), line)).toBe(false);
    await shot(page, "added");
    expect(backend.vault.plaintextSeen).toEqual([]);
    for (const root of [deviceA.dataRoot, deviceB.dataRoot])
      expect(readRuntimeLog(root)).not.toMatch(/imapPass|"pass"/);
  });
});
