import { join } from "node:path";

import type { Page } from "puppeteer-core";

import { artifactsDir } from "./app";
import { readRuntimeLog } from "./runtimeLog";

/** The accessible name of the focused element, as the journeys compare it. */
export const focusedName = (page: Page) =>
  page.evaluate(
    () => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "",
  );

/** Presses Tab (Shift+Tab when `backwards`) until the control named `name` has the focus; fails after `limit` presses. */
export async function tabTo(page: Page, name: string, limit = 20, backwards = false): Promise<void> {
  for (let press = 0; press < limit; press++) {
    if ((await focusedName(page)) === name) return;
    if (backwards) await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    if (backwards) await page.keyboard.up("Shift");
  }
  throw new Error(
    `${backwards ? "Shift+Tab" : "Tab"} never reached "${name}" (last: "${await focusedName(page)}")`,
  );
}

/**
 * A wait for a condition in the page (a function of `arg`, or an expression)
 * that, when it runs out, saves `shoot`'s screenshot and fails with `what`, what
 * the page shows and the runtime log of `dataRoot`.
 */
export function conditionWaiter(shoot: (page: Page) => Promise<unknown>, dataRoot: () => string) {
  return async (
    page: Page,
    what: string,
    test: string | ((arg: string) => boolean),
    arg = "",
    timeout = 30_000,
  ): Promise<void> => {
    try {
      await page.waitForFunction(test, { timeout }, arg);
    } catch (error) {
      await shoot(page);
      const shown = await page.evaluate(() => document.body.innerText);
      throw new Error(`${what} never happened; the page shows:\n${shown}\n${readRuntimeLog(dataRoot())}`, {
        cause: error,
      });
    }
  };
}

/**
 * A wait for text anywhere on the page that, when it runs out, saves `shoot`'s
 * screenshot and fails with what the page shows and the runtime log of `dataRoot`.
 */
export function textWaiter(shoot: (page: Page) => Promise<unknown>, dataRoot: () => string) {
  const waitFor = conditionWaiter(shoot, dataRoot);
  return (page: Page, text: string, timeout = 30_000): Promise<void> =>
    waitFor(page, `"${text}"`, (t) => document.body.innerText.includes(t), text, timeout);
}

/** Screenshots into e2e/artifacts named "<prefix>-<name>.png"; `bothThemes` takes a "-dark" one too. */
export function screenshots(prefix: string) {
  const shot = (page: Page, name: string) =>
    page.screenshot({ path: join(artifactsDir, `${prefix}-${name}.png`) });
  const bothThemes = async (page: Page, name: string): Promise<void> => {
    await shot(page, name);
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    // The theme's change reaches the body frames a moment later.
    await new Promise((settle) => setTimeout(settle, 300));
    await shot(page, `${name}-dark`);
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  };
  return { shot, bothThemes };
}

/** Replaces the text of the field `selector` names, as a user selecting all of it and typing does. */
export async function replaceText(page: Page, selector: string, text: string): Promise<void> {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.type(selector, text);
}

/** Replaces the focused field's text, as a user selecting it and typing does. */
export async function retype(page: Page, text: string): Promise<void> {
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text);
}

/** Clicks the first button with this text inside `scope` (a CSS selector). */
export async function clickButton(page: Page, label: string, scope = "body"): Promise<void> {
  const clicked = await page.evaluate(
    (text, where) => {
      const button = [...document.querySelectorAll(`${where} button`)].find(
        (each) => each.textContent === text,
      );
      (button as HTMLButtonElement | undefined)?.click();
      return button !== undefined;
    },
    label,
    scope,
  );
  if (!clicked) throw new Error(`no "${label}" button in ${scope}`);
}
