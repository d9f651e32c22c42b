import type { Page } from "puppeteer-core";

import { replaceText } from "./pageActions";

export interface ImapSignIn {
  address: string;
  user: string;
  password: string;
  /** A plaintext IMAP port on 127.0.0.1: the shipped binary trusts only public roots. */
  port: number;
}

const fill = (page: Page, label: string, text: string) =>
  replaceText(page, `input[aria-label="${label}"]`, text);

/** Connects an IMAP account from onboarding without a Corvanta account, as a new user does. */
export async function signInWithImap(page: Page, account: ImapSignIn): Promise<void> {
  await page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 30_000 });
  await page.click('button[aria-label="Sign in with IMAP"]');
  await page.waitForSelector("::-p-text(Connect anyway)", { timeout: 15_000 });
  await page.click("::-p-text(Connect anyway)");
  await fillImapForm(page, account);
}

/** Connects an IMAP account from onboarding or "Add Account…" once signed in (no guest nudge comes first). */
export async function connectImapWhenSignedIn(page: Page, account: ImapSignIn): Promise<void> {
  await page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 30_000 });
  await page.click('button[aria-label="Sign in with IMAP"]');
  await fillImapForm(page, account);
}

/** Fills the IMAP form on screen and submits it: plain IMAP on loopback, SMTP on the same host. */
export async function fillImapForm(page: Page, account: ImapSignIn): Promise<void> {
  await page.waitForSelector('input[aria-label="Email"]', { timeout: 15_000 });
  await fill(page, "Email", account.address);
  await fill(page, "Username", account.user);
  await fill(page, "Password", account.password);
  await fill(page, "IMAP Server", "127.0.0.1");
  // TLS off: the port follows to 143, then takes the server's own.
  await page.focus('[aria-label="TLS"]');
  await page.keyboard.press("Space");
  await fill(page, "IMAP Port", String(account.port));
  await fill(page, "SMTP Server", "127.0.0.1");
  // Enter in a field submits the form, as the Connect button does.
  await page.focus('input[aria-label="Password"]');
  await page.keyboard.press("Enter");
}

/**
 * Answers "Not now" to the invitation a first account brings ("That’s one."), as a user who goes on
 * to read their mail does; its scrim would otherwise take the next click.
 */
export async function declineFirstAccountPrompt(page: Page): Promise<void> {
  const dialog = '[role="dialog"][aria-label="That’s one."]';
  await page.waitForSelector(dialog, { timeout: 30_000 });
  await page.click(`${dialog} ::-p-text(Not now)`);
  await page.waitForFunction((selector) => document.querySelector(selector) === null, {}, dialog);
}
