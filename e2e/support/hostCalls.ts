import { join } from "node:path";

import type { Page } from "puppeteer-core";

import { hostBridgeModulePath, invokeScript } from "./app";

/** Calls a host command as the page does; a refusal becomes an error with its text. */
export async function callHost<T>(page: Page, command: string, args: unknown): Promise<T> {
  const answer = (await page.evaluate(invokeScript(hostBridgeModulePath(), command, args))) as {
    ok?: T;
    err?: unknown;
  };
  if ("err" in answer && answer.err !== undefined) throw new Error(`${command}: ${String(answer.err)}`);
  return answer.ok as T;
}

/** Where the running application keeps its mail store. */
export async function mailStorePath(page: Page): Promise<string> {
  return join(await callHost<string>(page, "corvanta_data_path", { filename: "" }), "corvanta.db");
}

/** Reads the running application's mail store through its own connection. */
export async function queryMailStore<T>(page: Page, sql: string, params: unknown[] = []): Promise<T[]> {
  return callHost<T[]>(page, "db_query", { path: await mailStorePath(page), sql, params });
}

/** Runs a statement on the running application's mail store through its own connection. */
export async function execMailStore(page: Page, sql: string, params: unknown[] = []): Promise<void> {
  await callHost(page, "db_exec", { path: await mailStorePath(page), sql, params });
}
