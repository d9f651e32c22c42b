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

/** Reads the running application's mail store through its own connection. */
export async function queryMailStore<T>(page: Page, sql: string): Promise<T[]> {
  const dataDir = await callHost<string>(page, "corvanta_data_path", { filename: "" });
  return callHost<T[]>(page, "db_query", { path: join(dataDir, "corvanta.db"), sql, params: [] });
}
