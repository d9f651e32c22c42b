// A 50-message conversation with stored bodies in the real application:
// selecting its row to the last expanded card's body painted, and a j/k
// focus move to the focused card drawn; median and p95, with the frames over
// 16 ms and the long tasks meanwhile. Aims: under 150 ms, no frame over 16 ms.
// Also the time until every open card's body is painted (they follow the
// opened one), for the record.

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, it } from "vitest";

import { type RunningApp } from "../../e2e/support/app";
import { launchAppWithKeyring } from "../../e2e/support/dbusSession";
import { execMailStore, queryMailStore } from "../../e2e/support/hostCalls";
import { declineFirstAccountPrompt, signInWithImap } from "../../e2e/support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeers } from "../../e2e/support/mailPeers";
import { noteKeyDowns, summary, timeInPage, timeKeyPress, type Timed } from "../support/inPageTiming";

const USER = "bench";
const MEMBERS = 50;
/** The newest ten are unread, so ten cards open with their bodies. */
const UNREAD = 10;
const SAMPLES = 12;
const THREAD_SUBJECT = "Quarterly planning thread";
const OTHER_SUBJECT = "Unrelated note";

let peers: MailPeers;
let app: RunningApp;

const launch = (): Promise<RunningApp> =>
  launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);

const exec = (page: Page, sql: string) => execMailStore(page, sql);

/** The thread's 50 messages with HTML bodies, and one message of its own to select between samples. */
async function fillStore(page: Page): Promise<void> {
  const [account] = await queryMailStore<{ id: string }>(page, "SELECT id FROM accounts LIMIT 1");
  if (!account) throw new Error("no account");
  // Two days old: mail older than the kept window has its bodies trimmed while the bench runs.
  const base = Date.now() - 2 * 86_400_000;
  await exec(
    page,
    `WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < ${MEMBERS})
     INSERT INTO emails (account_id, id, thread_id, message_id, from_json, to_json, subject, preview, received_at,
                         sent_at, last_synced_at, is_read, body_hydrated)
     SELECT '${account.id}', 'thread-' || i, 'bench-thread', '<thread-' || i || '@x>',
            '{"address":"person' || (i % 7) || '@example.test","displayName":"Person ' || (i % 7) || '"}',
            '[{"address":"${USER}@example.test","displayName":null}]',
            CASE WHEN i = 0 THEN '${THREAD_SUBJECT}' ELSE 'Re: ${THREAD_SUBJECT}' END,
            'Reply number ' || i || ' about the plan', ${base} + i * 60000, ${base} + i * 60000, 0,
            CASE WHEN i >= ${MEMBERS - UNREAD} THEN 0 ELSE 1 END, 1
     FROM k
     UNION ALL
     SELECT '${account.id}', 'other', 'other-thread', '<other@x>', '{"address":"someone@example.test","displayName":"Someone"}',
            '[]', '${OTHER_SUBJECT}', 'Nothing to do with the plan', ${base} - 60000, ${base} - 60000, 0, 1, 1`,
  );
  await exec(
    page,
    `INSERT INTO email_bodies (account_id, email_id, body_text, body_html)
     SELECT account_id, id, 'Body of ' || id || '. ' || preview,
            '<div><p>Body of ' || id || '.</p><p>' || preview || '</p><blockquote><p>Earlier text of the thread, quoted.</p></blockquote></div>'
     FROM emails WHERE account_id = '${account.id}' AND (id LIKE 'thread-%' OR id = 'other')`,
  );
  for (const table of [
    "email_mailboxes (account_id, email_id, mailbox_id) SELECT account_id, id, 'INBOX'",
    "folder_id_index (account_id, mailbox_id, email_id, sort_received_at, observed_at) SELECT account_id, 'INBOX', id, received_at, 0",
  ])
    await exec(
      page,
      `INSERT OR IGNORE INTO ${table} FROM emails WHERE account_id = '${account.id}' AND (id LIKE 'thread-%' OR id = 'other')`,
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
  await declineFirstAccountPrompt(app.page);
  await fillStore(app.page);
  // Left unread, so each sample opens the same ten cards (reading would fold them).
  await app.page.evaluate(() => {
    const stored = JSON.parse(localStorage.getItem("corvanta.settings") ?? "{}") as Record<string, unknown>;
    localStorage.setItem("corvanta.settings", JSON.stringify({ ...stored, autoMarkReadSeconds: 0 }));
  });
  await app.stop();
  app = await launch();
  await app.page.waitForSelector(`[role="option"][aria-label*="${THREAD_SUBJECT}"]`, { timeout: 120_000 });
}, 600_000);

afterAll(() => stopMailPeers({ ...peers, app }));

const rowClick = (subject: string) =>
  `[...document.querySelectorAll('[role="listbox"][aria-label="Messages"] [role="option"]')]
     .find((row) => (row.getAttribute("aria-label") ?? "").includes(${JSON.stringify(subject)}))?.click();`;

/** The last open card's body frame shows its text. */
const LAST_OPEN_BODY_PAINTED = `(() => {
  const open = [...document.querySelectorAll("[data-thread-card]")].filter((card) => card.tagName !== "BUTTON");
  if (open.length < ${UNREAD}) return false;
  const frame = open[open.length - 1].querySelector('iframe[title="email-body"]');
  return (frame?.contentDocument?.body?.innerText ?? "").includes("Body of thread-${MEMBERS - 1}.");
})()`;

/** Every open card's body frame shows its text (the others follow the opened one). */
const ALL_OPEN_BODIES_PAINTED = `(() => {
  const open = [...document.querySelectorAll("[data-thread-card]")].filter((card) => card.tagName !== "BUTTON");
  return open.length >= ${UNREAD} && open.every((card) => {
    const frame = card.querySelector('iframe[title="email-body"]');
    return (frame?.contentDocument?.body?.innerText ?? "").includes("Body of " + card.getAttribute("data-thread-card") + ".");
  });
})()`;

const SHOWN = `"cards: " + [...document.querySelectorAll("[data-thread-card]")].map((card) => {
  const frame = card.querySelector('iframe[title="email-body"]');
  const body = frame ? "frame " + (frame.srcdoc ? "loaded " : "empty ") + JSON.stringify((frame.contentDocument?.body?.innerText ?? "").slice(0, 30)) : card.tagName === "BUTTON" ? "folded" : JSON.stringify(card.innerText.slice(-40));
  return card.getAttribute("data-thread-card") + " " + getComputedStyle(card).borderLeftColor + " " + body;
}).join(", ") + "; focus in " + document.activeElement?.tagName`;

/** The id of the card drawn as focused (its accent edge), or null. */
const FOCUSED_CARD = `([...document.querySelectorAll("[data-thread-card]")].find(
  (card) => getComputedStyle(card).borderLeftColor !== "rgba(0, 0, 0, 0)")?.getAttribute("data-thread-card") ?? null)`;

it("a 50-message thread: selection to its last open card painted, and a j/k focus move", async () => {
  const { page } = app;
  await noteKeyDowns(page);
  const open: Timed[] = [];
  const everyOpen: number[] = [];
  for (let sample = 0; sample < SAMPLES; sample++) {
    await page.evaluate(rowClick(OTHER_SUBJECT));
    await page.waitForFunction(() => document.querySelectorAll("[data-thread-card]").length <= 1);
    await new Promise((settle) => setTimeout(settle, 300));
    const click = `window.openedAt = performance.now(); ${rowClick(THREAD_SUBJECT)}`;
    open.push(await timeInPage(page, click, LAST_OPEN_BODY_PAINTED, SHOWN));
    // The other open cards follow the opened one: the time until the last of them is painted too.
    await page.waitForFunction(
      `${ALL_OPEN_BODIES_PAINTED} && (window.everyPaintedAt = performance.now(), true)`,
      {
        polling: "raf",
        timeout: 30_000,
      },
    );
    everyOpen.push(Number(await page.evaluate("window.everyPaintedAt - window.openedAt")));
  }
  const cards = await page.$$eval("[data-thread-card]", (nodes) => nodes.length);

  // The focus walks the drawn cards; a press on the list's side would move the list instead.
  // Every card drawn, so the focus never walks into the folded run.
  await page.evaluate(() =>
    [...document.querySelectorAll("button")]
      .find((b) => /^Show \d+ more messages$/.test(b.textContent ?? ""))
      ?.click(),
  );
  await page.waitForFunction(`document.querySelectorAll("[data-thread-card]").length === ${MEMBERS}`);
  await page.click("h1");
  const moves: Timed[] = [];
  for (let sample = 0; sample < SAMPLES * 2; sample++) {
    const before = await page.evaluate(FOCUSED_CARD);
    const key = sample < 3 || sample % 2 === 0 ? "j" : "k";
    moves.push(
      await timeKeyPress(
        page,
        key,
        `${FOCUSED_CARD} !== ${JSON.stringify(before)} && ${FOCUSED_CARD} !== null`,
        SHOWN,
      ),
    );
  }

  console.log(
    JSON.stringify({
      name: "thread opened to last card painted",
      members: MEMBERS,
      openCards: UNREAD,
      cardsDrawn: cards,
      aimMs: 150,
      ...summary(open),
    }),
  );
  console.log(
    JSON.stringify({
      name: "thread opened to every open card painted",
      openCards: UNREAD,
      ...summary(everyOpen.map((ms) => ({ ms, framesOver16: 0, longestFrameMs: 0, longTasks: 0 }))),
    }),
  );
  console.log(JSON.stringify({ name: "thread j/k focus move", aimMs: 150, ...summary(moves) }));
});
