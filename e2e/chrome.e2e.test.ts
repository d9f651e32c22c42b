import { join } from "node:path";

import { describe, expect, it } from "vitest";

import { artifactsDir, hostBridgeModulePath } from "./support/app";
import { startAppSession } from "./support/session";

const session = startAppSession();

/** The label of the title bar's middle caption button. */
function middleCaption(): Promise<string | null> {
  return session.app.page.evaluate(
    () => document.querySelectorAll("button[aria-label]")[1]?.getAttribute("aria-label") ?? null,
  );
}

describe("the window's own title bar", () => {
  it("maximises the window from its Maximize button, which then reads Restore", async () => {
    const { page } = session.app;
    await page.waitForSelector('button[aria-label="Maximize"]');
    expect(await middleCaption()).toBe("Maximize");

    await page.click('button[aria-label="Maximize"]');
    await page.waitForSelector('button[aria-label="Restore"]', { timeout: 10_000 });
    await page.screenshot({ path: join(artifactsDir, "title-bar-maximized.png") });

    await page.click('button[aria-label="Restore"]');
    await page.waitForSelector('button[aria-label="Maximize"]', { timeout: 10_000 });
  });

  it("hides the window to the tray from its Close button and keeps the application running", async () => {
    const { page } = session.app;
    await page.evaluate(`(async () => {
      const bridge = await import(${JSON.stringify(hostBridgeModulePath())});
      window.__hidden = 0;
      bridge.listen("window-hidden-to-tray", () => window.__hidden++);
    })()`);
    await page.click('button[aria-label="Close"]');
    await page.waitForFunction("window.__hidden === 1 && document.visibilityState === 'hidden'");
    expect(session.app.process.exitCode).toBeNull();
  });
});
