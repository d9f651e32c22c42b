import type { Page } from "puppeteer-core";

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
