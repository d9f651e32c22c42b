import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { describe, expect, it } from "vitest";

import { artifactsDir } from "./support/app";
import { startAppSession } from "./support/session";

const session = startAppSession();
const SETTINGS_KEY = "corvanta.settings";

const loadingShown = () =>
  /Loading…|Welcome to your/.test(document.getElementById("root")?.textContent ?? "");

/** Starts the page again on `stored` as the settings text (null: no entry), as a new launch finds it. */
async function startWith(page: Page, stored: string | null): Promise<void> {
  await page.evaluate(
    (key, text) => (text === null ? localStorage.removeItem(key) : localStorage.setItem(key, text)),
    SETTINGS_KEY,
    stored,
  );
  await page.reload();
  await page.waitForFunction(loadingShown);
}

const paint = (page: Page) =>
  page.evaluate(() => [
    getComputedStyle(document.body).backgroundColor,
    getComputedStyle(document.getElementById("root") as HTMLElement).backgroundColor,
  ]);

describe("the stored theme in the real application", () => {
  it.each<[string, string | null, "light" | "dark", string]>([
    ["nothing stored", null, "light", "rgb(238, 244, 247)"],
    [
      "the older light default",
      '{"themeMode":"light","themeVariant":"default"}',
      "light",
      "rgb(238, 245, 233)",
    ],
    [
      "clay paper in dark mode",
      '{"themeMode":"dark","themeVariant":"clayPaper"}',
      "light",
      "rgb(244, 237, 228)",
    ],
    ["system mode on a dark system", '{"themeMode":"system"}', "dark", "rgb(9, 8, 6)"],
  ])("%s: the page is painted in its palette", async (name, stored, scheme, color) => {
    const { page } = session.app;
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
    await startWith(page, stored);
    await page.waitForFunction(
      (expected) => getComputedStyle(document.body).backgroundColor === expected,
      {},
      color,
    );
    expect(await paint(page)).toEqual([color, color]);
    await page.screenshot({ path: join(artifactsDir, `theme-${name.replace(/\s+/g, "-")}.png`) });
    // Starting writes nothing: the stored text is exactly what was there.
    await new Promise((settle) => setTimeout(settle, 300));
    expect(await page.evaluate((key) => localStorage.getItem(key), SETTINGS_KEY)).toBe(stored);
  });

  it("follows the system scheme live in system mode", async () => {
    const { page } = session.app;
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
    await startWith(page, '{"themeMode":"system","themeVariant":"default"}');
    expect((await paint(page))[0]).toBe("rgb(238, 244, 247)");
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await page.waitForFunction(() => getComputedStyle(document.body).backgroundColor === "rgb(9, 8, 6)");
  });
});
