import { join } from "node:path";

import type { Page } from "puppeteer-core";

import type { SmtpServer } from "../../desktop-shared/src/testing/smtpServer";
import { callHost, queryMailStore } from "./hostCalls";
import { retype, tabTo } from "./pageActions";
import { readRuntimeLog } from "./runtimeLog";

export interface ImapSmtpSignIn {
  address: string;
  user: string;
  password: string;
  imapPort: number;
  smtpPort: number;
  waitForText: (page: Page, text: string) => Promise<void>;
}

/** Signs in through the IMAP form by keyboard, as a new user does, with both servers on 127.0.0.1. */
export async function signInImapWithSmtp(page: Page, account: ImapSmtpSignIn): Promise<void> {
  await page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 30_000 });
  await page.click('button[aria-label="Sign in with IMAP"]');
  await page.click("::-p-text(Connect anyway)");
  await account.waitForText(page, "Connect IMAP Account");
  await page.keyboard.type(account.address);
  await tabTo(page, "Username");
  await page.keyboard.type(account.user);
  await tabTo(page, "Password");
  await page.keyboard.type(account.password);
  await tabTo(page, "IMAP Server");
  await page.keyboard.type("127.0.0.1");
  await tabTo(page, "IMAP Port");
  await tabTo(page, "TLS");
  await page.keyboard.press("Space");
  await page.focus('input[aria-label="IMAP Port"]');
  await retype(page, String(account.imapPort));
  await tabTo(page, "SMTP Server");
  await page.keyboard.type("127.0.0.1");
  await tabTo(page, "SMTP Port");
  await retype(page, String(account.smtpPort));
  await tabTo(page, "Connect");
  await page.keyboard.press("Enter");
  await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
}

export interface StoredAccountColumns {
  id: string;
  smtp_json: string;
  settings_json: string;
  identities_json: string;
}

/**
 * Rewrites the one stored account's row with what `change` returns (column to
 * new text); the application reads it at its next start.
 */
export async function rewriteStoredAccount(
  page: Page,
  change: (row: StoredAccountColumns) => Partial<Omit<StoredAccountColumns, "id">>,
): Promise<void> {
  const [row] = await queryMailStore<StoredAccountColumns>(
    page,
    "SELECT id, smtp_json, settings_json, identities_json FROM accounts",
  );
  if (!row) throw new Error("the account was not stored");
  const columns = Object.entries(change(row));
  const dataDir = await callHost<string>(page, "corvanta_data_path", { filename: "" });
  await callHost(page, "db_exec", {
    path: join(dataDir, "corvanta.db"),
    sql: `UPDATE accounts SET ${columns.map(([name]) => `${name} = ?`).join(", ")} WHERE id = ?`,
    params: [...columns.map(([, value]) => value), row.id],
  });
}

/**
 * The stored SMTP setting as plain SMTP to the loopback server: the shipped
 * binary trusts only public roots, and the client allows plain SMTP only to a
 * loopback address.
 */
export const plainSmtp = (row: StoredAccountColumns, port: number): string =>
  JSON.stringify({ ...(JSON.parse(row.smtp_json) as object), security: "plain", port });

/** The next message the SMTP server receives after event `seen`; fails with the runtime log after `timeout`. */
export async function nextSmtpMessage(smtp: SmtpServer, seen: number, dataRoot: string, timeout = 30_000) {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<never>((_, fail) => {
    timer = setTimeout(
      () => fail(new Error(`no message reached the SMTP server:\n${readRuntimeLog(dataRoot)}`)),
      timeout,
    );
  });
  try {
    return await Promise.race([smtp.next("message", seen), late]);
  } finally {
    clearTimeout(timer);
  }
}
