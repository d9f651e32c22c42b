import { join } from "node:path";

import type { Page } from "puppeteer-core";

import { callHost as call, queryMailStore as storeQuery } from "./hostCalls";

/**
 * Points the stored account's SMTP at a plain loopback port: the shipped
 * binary trusts only public roots, and the form offers TLS for SMTP, so a test
 * turns the stored setting to plain and restarts the application with it.
 */
export async function usePlainSmtp(page: Page, port: number): Promise<void> {
  const [row] = await storeQuery<{ id: string; smtp_json: string }>(
    page,
    "SELECT id, smtp_json FROM accounts",
  );
  if (!row) throw new Error("the account was not stored");
  const settings = { ...(JSON.parse(row.smtp_json) as object), security: "plain", port };
  const dataDir = await call<string>(page, "corvanta_data_path", { filename: "" });
  await call(page, "db_exec", {
    path: join(dataDir, "corvanta.db"),
    sql: "UPDATE accounts SET smtp_json = ? WHERE id = ?",
    params: [JSON.stringify(settings), row.id],
  });
}
