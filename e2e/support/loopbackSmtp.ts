import { join } from "node:path";

import type { Page } from "puppeteer-core";

import { callHost, queryMailStore } from "./hostCalls";

/**
 * Points the stored account's SMTP at a plain loopback port. The shipped
 * binary trusts only public roots and the sign-in form offers TLS for SMTP;
 * the client allows plain SMTP only to a loopback address. Takes effect on
 * the application's next start.
 */
export async function useLoopbackPlainSmtp(page: Page, port: number): Promise<void> {
  const [row] = await queryMailStore<{ id: string; smtp_json: string }>(
    page,
    "SELECT id, smtp_json FROM accounts",
  );
  if (!row) throw new Error("the account was not stored");
  const settings = { ...(JSON.parse(row.smtp_json) as object), security: "plain", port };
  const dataDir = await callHost<string>(page, "corvanta_data_path", { filename: "" });
  await callHost(page, "db_exec", {
    path: join(dataDir, "corvanta.db"),
    sql: "UPDATE accounts SET smtp_json = ? WHERE id = ?",
    params: [JSON.stringify(settings), row.id],
  });
}
