import { afterAll, beforeAll, describe, expect, it } from "vitest";

import type { RunningApp } from "./support/app";
import { launchAppWithKeyring } from "./support/dbusSession";
import { signInWithImap } from "./support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeers } from "./support/mailPeers";
import { conditionWaiter, screenshots } from "./support/pageActions";

// The inbox a new user sees in the same session as adding the account: no
// restart between the IMAP form and the message list.

const USER = "mae";
const ADDRESS = `${USER}@example.test`;
const SUBJECTS = ["Harbour tour", "Library card", "Choir practice"];

let peers: MailPeers;
let app: RunningApp;

function message(subject: string, day: number): string {
  return [
    "From: Tom Reed <tom@example.test>",
    `To: ${ADDRESS}`,
    `Subject: ${subject}`,
    `Date: Mon, ${day} Dec 2026 09:00:00 +0000`,
    `Message-ID: <${subject.replace(/ /g, "-")}@example.test>`,
    "",
    `About ${subject}.`,
    "",
  ].join("\r\n");
}

beforeAll(async () => {
  peers = await startMailPeers();
  SUBJECTS.forEach((subject, i) => peers.dovecot.deliver(USER, message(subject, 7 + i)));
  app = await launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
}, 120_000);

afterAll(() => stopMailPeers({ ...peers, app }));

const { shot } = screenshots("first-inbox");
const waitFor = conditionWaiter(
  (page) => shot(page, "failure"),
  () => peers.dataRoot,
);

const LIST = '[role="listbox"][aria-label="Messages"]';

describe("the first inbox after adding an account", () => {
  it("lists the synced messages and counts them without a restart", async () => {
    const { page } = app;
    await signInWithImap(page, { address: ADDRESS, user: USER, password: "pass", port: peers.dovecot.port });
    await page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 30_000 });
    await waitFor(
      page,
      "three rows in the message list",
      (list) => document.querySelectorAll(`${list} [role="option"]`).length === 3,
      LIST,
    );
    const count = await page.$eval('[data-testid="message-count"]', (line) => line.textContent ?? "");
    expect(count).toBe("3 messages · 3 unread");
    const subjects = await page.$$eval(`${LIST} [role="option"]`, (rows) =>
      rows.map((row) => row.getAttribute("aria-label") ?? ""),
    );
    expect(subjects.map((label) => SUBJECTS.find((subject) => label.includes(subject)))).toEqual([
      "Choir practice",
      "Library card",
      "Harbour tour",
    ]);
    await shot(page, "listed");
  });
});
