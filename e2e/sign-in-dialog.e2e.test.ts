import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { FakeAuthBackend } from "../packages/core/src/testing/fakeAuthBackend";
import { artifactsDir } from "./support/app";
import {
  BACKEND_HOST,
  startBackendThroughProxy,
  type BackendThroughProxy,
} from "./support/backendThroughProxy";
import { clickButton, textWaiter } from "./support/pageActions";
import { readRuntimeLog } from "./support/runtimeLog";
import { startAppSession } from "./support/session";

// The backend account dialog of the running application, against a fake
// backend reached at the build's own backend origin through a loopback proxy.

const ADA = "ada@example.org";
const PASSWORD = "correct horse battery";

let backend: FakeAuthBackend;
let proxy: BackendThroughProxy;

beforeAll(async () => {
  backend = await new FakeAuthBackend().start();
  backend.addAccount(ADA, PASSWORD);
  proxy = await startBackendThroughProxy(backend.base);
});
afterAll(async () => {
  await proxy?.stop();
  await backend?.stop();
});

const session = startAppSession({
  env: () => ({
    HOME: proxy.home,
    QTWEBENGINE_CHROMIUM_FLAGS: `--disable-gpu --proxy-server=127.0.0.1:${proxy.proxyPort}`,
  }),
});

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `sign-in-${name}.png`) });

const waitForText = textWaiter(
  (page) => shot(page, "failure"),
  () => session.dataRoot,
);

async function typeInto(page: Page, label: string, text: string): Promise<void> {
  const selector = `[role="dialog"] input[aria-label="${label}"]`;
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.type(selector, text);
}

const dialogTitle = (page: Page) =>
  page.evaluate(() => document.querySelector('[role="dialog"] h2')?.textContent ?? null);

describe("signing in to a Corvanta account from onboarding", () => {
  it("opens the in-app dialog, which reads the public configuration from the backend", async () => {
    const { page } = session.app;
    await waitForText(page, "Already have an account?");
    // Onboarding asks for the switches once on mount; the dialog again when it opens.
    await expect.poll(() => backend.requestsTo("/api/config/public").length, { timeout: 20_000 }).toBe(1);
    // A dialog opened while that read is still on its way joins it instead of asking again.
    await page.waitForFunction(
      () =>
        performance.getEntriesByType("resource").some((entry) => entry.name.endsWith("/api/config/public")),
      { timeout: 20_000 },
    );
    await new Promise((settled) => setTimeout(settled, 250));
    await clickButton(page, "Sign in");
    await page.waitForSelector('[role="dialog"]');
    expect(await dialogTitle(page)).toBe("Sign in");
    await expect.poll(() => backend.requestsTo("/api/config/public").length, { timeout: 20_000 }).toBe(2);
    await shot(page, "dialog");
    expect(proxy.tunnels).toContain(`${BACKEND_HOST}:443`);
  });

  it("shows the backend's refusal of a wrong password and stays open", async () => {
    const { page } = session.app;
    await typeInto(page, "Email", ADA);
    await typeInto(page, "Password", "wrong");
    await clickButton(page, "Sign in", '[role="dialog"]');
    await waitForText(page, "Invalid credentials.");
    expect(await dialogTitle(page)).toBe("Sign in");
    await shot(page, "refused");
  });

  it("signs in, closes, and onboarding shows who is signed in", async () => {
    const { page } = session.app;
    await typeInto(page, "Password", PASSWORD);
    await clickButton(page, "Sign in", '[role="dialog"]');
    await waitForText(page, `Signed in as ${ADA}`);
    expect(await page.$('[role="dialog"]')).toBeNull();
    expect(backend.bodiesTo("/api/auth/signin")).toEqual([
      { email: ADA, password: "wrong" },
      { email: ADA, password: PASSWORD },
    ]);
    // The session token is a secret: it went to the credential store, never to the page's storage or the log.
    const token = [...backend.sessions.keys()][0] ?? "";
    expect(token).not.toBe("");
    const storage = await page.evaluate(() => JSON.stringify({ ...localStorage }));
    expect(storage).not.toContain(token);
    expect(readRuntimeLog(session.dataRoot)).not.toContain(token);
    await shot(page, "signed-in");
  });
});
