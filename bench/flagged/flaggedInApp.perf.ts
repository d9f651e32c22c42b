// The flagged-threads dock and Focus & Reply in the real application over
// 100,000 stored messages with 500 Reply Later threads in two accounts:
// pressing "l" to the dock's count painted, and opening Focus & Reply to its
// first card painted; median and p95, with the frames over 16 ms and the long
// tasks meanwhile. Aims: both under 100 ms, no frame over 16 ms. Also checks
// that text typed on a card is still there after scrolling the cards away.

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, it } from "vitest";

import { type RunningApp } from "../../e2e/support/app";
import { launchAppWithKeyring } from "../../e2e/support/dbusSession";
import { startMailPeers, stopMailPeers, type MailPeers } from "../../e2e/support/mailPeers";
import { execMailStore, queryMailStore } from "../../e2e/support/hostCalls";
import { signInWithImap } from "../../e2e/support/imapSignIn";
import { noteKeyDowns, summary, timeInPage, timeKeyPress, type Timed } from "../support/inPageTiming";

const USER = "bench";
const MESSAGES = 100_000;
const SAMPLES = 15;
const PRESS_PAUSE_MS = 1_500;

let peers: MailPeers;
let app: RunningApp;

const launch = (): Promise<RunningApp> =>
  launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);

const exec = (page: Page, sql: string) => execMailStore(page, sql);

/** 100,000 messages in the first account's INBOX, 250 Reply Later threads there and 249 in a second account. */
async function fillStore(page: Page): Promise<void> {
  const [first] = await queryMailStore<{ id: string }>(page, "SELECT id FROM accounts LIMIT 1");
  if (!first) throw new Error("no account");
  await exec(
    page,
    `INSERT INTO accounts (id, provider, email, display_name, created_at, updated_at)
     VALUES ('bench-second', 'imap', 'second@example.test', 'Second', 1, 1)`,
  );
  const rows = (account: string, from: number, to: number, flagged: string) =>
    `WITH RECURSIVE k(i) AS (SELECT ${from} UNION ALL SELECT i + 1 FROM k WHERE i + 1 < ${to})
     INSERT INTO emails (account_id, id, thread_id, message_id, from_json, subject, preview, received_at, sent_at, last_synced_at, is_read, reply_later)
     SELECT '${account}', 'bench-' || i, 'thread-' || (i / 3), '<bench-' || i || '@x>',
            '{"address":"sender' || (i % 97) || '@example.test","displayName":"Sender ' || (i % 97) || '"}',
            'Subject number ' || i, 'A short preview of message ' || i, 1760000000000 - i * 60000,
            1760000000000 - i * 60000, 0, 1, ${flagged}
     FROM k`;
  await exec(page, rows(first.id, 0, MESSAGES, "(i BETWEEN 30000 AND 30749)"));
  // 249 threads (ids from 100,002 start a thread of their own): with the one "l" flags, 500 in all,
  // the most the dock's read takes.
  await exec(page, rows("bench-second", MESSAGES + 2, MESSAGES + 749, "1"));
  await exec(
    page,
    `INSERT OR IGNORE INTO email_mailboxes (account_id, email_id, mailbox_id)
     SELECT account_id, id, 'INBOX' FROM emails WHERE id LIKE 'bench-%' AND account_id = '${first.id}'`,
  );
  await exec(
    page,
    `INSERT OR IGNORE INTO folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at)
     SELECT account_id, 'INBOX', id, received_at, 0 FROM emails WHERE id LIKE 'bench-%' AND account_id = '${first.id}'`,
  );
}

beforeAll(async () => {
  peers = await startMailPeers();
  peers.dovecot.deliver(USER, "From: a@example.test\r\nSubject: seed\r\n\r\nx\r\n");
  app = await launch();
  await signInWithImap(app.page, {
    address: `${USER}@example.test`,
    user: USER,
    password: "pass",
    port: peers.dovecot.port,
  });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
  await fillStore(app.page);
  await app.stop();
  app = await launch();
  try {
    await app.page.waitForSelector('section[aria-label="Reply Later"]', { timeout: 120_000 });
  } catch (error) {
    const shown = await app.page.evaluate(() => document.body.innerText);
    throw new Error(`the dock never showed; the page shows:\n${shown}`, { cause: error });
  }
}, 600_000);

afterAll(() => stopMailPeers({ ...peers, app }));

const moreIs = (n: number) =>
  `(document.querySelector('section[aria-label="Reply Later"]')?.innerText ?? "").includes("+${n} more")`;

const DOCK_SHOWS = `"the dock shows " + document.querySelector('section[aria-label="Reply Later"]')?.innerText + "; selected " + document.querySelector('[role="option"][aria-selected="true"]')?.getAttribute("aria-label")`;

const timePressL = (page: Page, done: string) => timeKeyPress(page, "l", done, DOCK_SHOWS);

it("dock after a flag, and Focus & Reply's first card, over 100,000 messages and 500 Reply Later threads", async () => {
  const { page } = app;
  await page.waitForFunction(
    () =>
      /\+\d+ more/.test(
        (document.querySelector('section[aria-label="Reply Later"]') as HTMLElement | null)?.innerText ?? "",
      ),
    { timeout: 60_000 },
  );
  const rest = await page.$eval('section[aria-label="Reply Later"]', (card) =>
    Number(/\+(\d+) more/.exec((card as HTMLElement).innerText)?.[1] ?? 0),
  );
  await noteKeyDowns(page);
  const first = await page.waitForSelector('[role="listbox"][aria-label="Messages"] [role="option"]');
  await first?.click();
  // The opened message settles as it does between presses, so the first press is timed on its own.
  await new Promise((settle) => setTimeout(settle, PRESS_PAUSE_MS));

  const dock: Timed[] = [];
  const missedPresses: string[] = [];
  for (let sample = 0; sample < SAMPLES * 2; sample++) {
    // Alternately sets and clears the flag on the selected, unflagged thread.
    const expected = dock.length % 2 === 0 ? rest + 1 : rest;
    try {
      dock.push(await timePressL(page, moreIs(expected)));
    } catch (error) {
      // A press the shortcut did not take (counted, and shown with the figures).
      missedPresses.push(String(error).slice(0, 200));
      await page
        .waitForFunction(moreIs(dock.length % 2 === 0 ? rest : rest + 1), { timeout: 10_000 })
        .catch(() => undefined);
    }
    // The list row takes in the new flag before the next press reads it.
    await new Promise((settle) => setTimeout(settle, PRESS_PAUSE_MS));
  }

  const open: Timed[] = [];
  for (let sample = 0; sample < SAMPLES; sample++) {
    open.push(
      await timeInPage(
        page,
        `[...document.querySelectorAll("button")].find((b) => b.textContent === "Go to Focus & Reply…")?.click();`,
        `!!document.querySelector('[aria-label="Threads to reply to"] article')`,
      ),
    );
    const cards = await page.$$eval('[aria-label="Threads to reply to"] article', (nodes) => nodes.length);
    if (sample === 0) console.log(JSON.stringify({ note: "cards in the DOM on opening", cards }));
    await page.click('[aria-label="Close Focus & Reply"]');
    await page.waitForSelector('[data-testid="focus-and-reply-screen"]', { hidden: true });
  }

  // Text typed on a card survives its card being scrolled away and back.
  await page.click("::-p-text(Go to Focus & Reply…)");
  const field = await page.waitForSelector('[aria-label="Threads to reply to"] textarea');
  await field?.type("Kept while scrolling");
  const scroller = '[data-testid="focus-and-reply-screen"] > div';
  await page.$eval(scroller, (node) => (node.scrollTop = node.scrollHeight));
  await new Promise((settle) => setTimeout(settle, 500));
  await page.$eval(scroller, (node) => (node.scrollTop = 0));
  await new Promise((settle) => setTimeout(settle, 500));
  const kept = await page.$eval(
    '[aria-label="Threads to reply to"] textarea',
    (node) => (node as HTMLTextAreaElement).value,
  );

  console.log(
    JSON.stringify({
      name: "dock updated after flag",
      messages: MESSAGES,
      replyLaterThreads: 500,
      aimMs: 100,
      ...summary(dock),
      missedPresses: missedPresses.length,
      // In order: the first presses meet the start-up's own work.
      samplesMs: dock.map((press) => Math.round(press.ms)),
    }),
  );
  console.log(
    JSON.stringify({
      name: "Focus & Reply first paint",
      messages: MESSAGES,
      replyLaterThreads: 500,
      aimMs: 100,
      ...summary(open),
      samplesMs: open.map((sample) => Math.round(sample.ms)),
      typedTextKept: kept === "Kept while scrolling",
    }),
  );
});
