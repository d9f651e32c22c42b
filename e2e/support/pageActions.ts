import type { Page } from "puppeteer-core";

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
 * A wait for text anywhere on the page that, when it runs out, saves `shoot`'s
 * screenshot and fails with what the page shows and the runtime log of `dataRoot`.
 */
export function textWaiter(shoot: (page: Page) => Promise<unknown>, dataRoot: () => string) {
  return async (page: Page, text: string, timeout = 30_000): Promise<void> => {
    try {
      await page.waitForFunction((t) => document.body.innerText.includes(t), { timeout }, text);
    } catch (error) {
      await shoot(page);
      const shown = await page.evaluate(() => document.body.innerText);
      throw new Error(`"${text}" never appeared; the page shows:\n${shown}\n${readRuntimeLog(dataRoot())}`, {
        cause: error,
      });
    }
  };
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
