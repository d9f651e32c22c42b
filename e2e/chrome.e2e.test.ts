import { rmSync } from "node:fs";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { artifactsDir, launchApp, newDataRoot, type RunningApp } from "./support/app";
import { startXvfb, type Display } from "./support/xvfb";

let display: Display;
let dataRoot: string;
let app: RunningApp;

beforeAll(async () => {
  display = await startXvfb();
  dataRoot = newDataRoot();
  app = await launchApp(display.name, dataRoot);
});

afterAll(async () => {
  await app?.stop();
  await display?.stop();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

/** The label of the title bar's middle caption button. */
function middleCaption(): Promise<string | null> {
  return app.page.evaluate(
    () => document.querySelectorAll("button[aria-label]")[1]?.getAttribute("aria-label") ?? null,
  );
}

describe("the window's own title bar", () => {
  it("maximises the window from its Maximize button, which then reads Restore", async () => {
    const { page } = app;
    await page.waitForSelector('button[aria-label="Maximize"]');
    expect(await middleCaption()).toBe("Maximize");

    await page.click('button[aria-label="Maximize"]');
    await page.waitForSelector('button[aria-label="Restore"]', { timeout: 10_000 });
    await page.screenshot({ path: join(artifactsDir, "title-bar-maximized.png") });

    await page.click('button[aria-label="Restore"]');
    await page.waitForSelector('button[aria-label="Maximize"]', { timeout: 10_000 });
  });
});
