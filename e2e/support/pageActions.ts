import { join } from "node:path";

import type { Page } from "puppeteer-core";

import { hostBridgeModulePath, invokeScript } from "./app";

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

/** Calls a host command from the page, as the page's own facade does. */
export async function call<T>(page: Page, command: string, args: unknown): Promise<T> {
  const answer = (await page.evaluate(invokeScript(hostBridgeModulePath(), command, args))) as {
    ok?: T;
    err?: unknown;
  };
  if ("err" in answer && answer.err !== undefined) throw new Error(`${command}: ${String(answer.err)}`);
  return answer.ok as T;
}

/** Reads the mail store through the host's database commands. */
export async function storeQuery<T>(page: Page, sql: string, params: unknown[] = []): Promise<T[]> {
  const dataDir = await call<string>(page, "corvanta_data_path", { filename: "" });
  return call<T[]>(page, "db_query", { path: join(dataDir, "corvanta.db"), sql, params });
}
