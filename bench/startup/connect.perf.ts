// "Connect" in the running application's IMAP form, first run, against a
// loopback Dovecot of 20,000 messages: the time from pressing Connect to the
// inbox shell and to the first inbox page committed, beside the login's own
// time (Python's imaplib: connect, LOGIN, LIST, as the form's check does).
// One JSON line.
import { execFileSync } from "node:child_process";
import { rmSync } from "node:fs";

import { afterAll, beforeAll, it } from "vitest";

import { newDataRoot } from "../../e2e/support/app";
import { launchAppOnBus } from "../../e2e/support/dbusSession";
import {
  fillImapForm,
  firstEnvelopeCommitted,
  KEYCHAIN,
  pressConnect,
  startBenchDesk,
  USER,
  type BenchDesk,
} from "./appOnDovecot";

const MESSAGES = 20_000;
const RUNS = 3;

let desk: BenchDesk;

beforeAll(async () => {
  desk = await startBenchDesk(MESSAGES);
});
afterAll(() => desk?.stop());

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? NaN;

/** The form's own check with Python's imaplib: connect, log in and list the mailboxes. */
function loginMs(): number {
  const script = [
    "import imaplib, sys, time",
    "start = time.perf_counter()",
    "imap = imaplib.IMAP4('127.0.0.1', int(sys.argv[1]))",
    `imap.login('${USER}', 'pass')`,
    "imap.list()",
    "print((time.perf_counter() - start) * 1000)",
    "imap.logout()",
  ].join("\n");
  return Number(
    execFileSync("python3", ["-c", script, String(desk.dovecot.port)], { encoding: "utf8" }).trim(),
  );
}

it("Connect to the inbox shell with the first inbox page stored", async () => {
  loginMs(); // Dovecot builds its index on the first login; it counts for no one.
  const shells: number[] = [];
  const pages: number[] = [];
  const logins: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    const dataRoot = newDataRoot();
    const app = await launchAppOnBus(desk.display.name, dataRoot, desk.secrets.bus, KEYCHAIN);
    await fillImapForm(app.page, desk.dovecot.port);
    logins.push(loginMs());
    const pressed = Date.now();
    await pressConnect(app.page);
    await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
    shells.push(Date.now() - pressed);
    pages.push((await firstEnvelopeCommitted(app.page)) - pressed);
    await app.stop();
    rmSync(dataRoot, { recursive: true, force: true });
  }
  const login = median(logins);
  console.log(
    JSON.stringify({
      name: 'IMAP "Connect" to the inbox (loopback Dovecot, 20,000 messages)',
      runs: RUNS,
      toInboxShellMs: Math.round(median(shells)),
      toFirstPageMs: Math.round(median(pages)),
      loginOwnMs: Math.round(login),
      beyondLoginMs: Math.round(median(pages) - login),
      aim: "under 1,000 ms beyond the login's own time",
    }),
  );
});
