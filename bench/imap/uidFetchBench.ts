// UID FETCH of a 20,000-message mailbox from a loopback Dovecot: through the
// real socket bridge (bridge harness) and the page's parser, next to Python's
// imaplib fetching the same in the same run. Prints one JSON line; the ratio
// of the two rates is the figure.
import { execFileSync } from "node:child_process";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import { afterAll, beforeAll, it } from "vitest";

import { ImapClient } from "../../packages/core/src/adapters/imap/client";
import { headerToEmail } from "../../packages/core/src/adapters/imap/headerToEmail";
import {
  ImapLineParser,
  parseFetchFields,
  type ImapResponse,
} from "../../packages/core/src/adapters/imap/parser";
import { parseRawHeaderBlock } from "../../packages/core/src/mail/rawHeaders";
import { createDesktopTcpTransport } from "../../desktop-shared/src/platform/tcp/desktopTcpTransport";
import { installHostTransport } from "../../desktop-shared/src/platform/shell";
import { HostHarness } from "../../desktop-shared/src/testing/hostHarness";
import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../../desktop-shared/src/testing/loopbackPeers";
import { generateCorpus, toMbox } from "../corpus/corpus";

const MESSAGES = 20_000;
const RUNS = 3;
const USER = "bench";
const FETCH = "UID FETCH 1:* (FLAGS INTERNALDATE RFC822.SIZE ENVELOPE BODY.PEEK[HEADER])";

let pki: TestPki;
let dovecot: DovecotPeer;
let host: HostHarness;
let deliverSeconds = 0;
const scratch = mkdtempSync(join(tmpdir(), "corvanta-imap-bench-"));

beforeAll(async () => {
  pki = makeTestPki();
  // Plain IMAP on 127.0.0.1, as imaplib speaks it: a server offering STARTTLS would have the client upgrade first.
  dovecot = await startDovecot(pki, { plaintext: true, configExtra: "ssl = no" });
  // Dovecot's mail processes may run as another account: the mbox must be theirs to read.
  chmodSync(scratch, 0o777);
  const mbox = join(scratch, "corpus.mbox");
  writeFileSync(mbox, toMbox(generateCorpus({ count: MESSAGES })), { mode: 0o644 });
  const started = performance.now();
  execFileSync("doveadm", [
    "-c",
    dovecot.config,
    "import",
    "-u",
    USER,
    `mbox:${scratch}:INBOX=${mbox}`,
    "",
    "all",
  ]);
  deliverSeconds = (performance.now() - started) / 1000;
  host = new HostHarness();
  installHostTransport(host);
});

afterAll(async () => {
  await host?.close();
  await dovecot?.stop();
  pki?.remove();
  rmSync(scratch, { recursive: true, force: true });
});

/** One command over a transport, resolved with its tagged reply; untagged responses go to `each`. */
function commandRunner(each: (response: ImapResponse) => void) {
  const transport = createDesktopTcpTransport();
  let waiting: { tag: string; done: (reply: ImapResponse) => void } | null = null;
  let greeted: () => void = () => undefined;
  const greeting = new Promise<void>((done) => (greeted = done));
  const parser = new ImapLineParser((response) => {
    if (response.tag === "*" && response.command === "OK" && waiting === null) greeted();
    if (response.tag === "*") each(response);
    else if (waiting && response.tag === waiting.tag) waiting.done(response);
  });
  transport.onData((chunk) => parser.feed(chunk));
  let tags = 0;
  return {
    async open(): Promise<void> {
      await transport.connect("127.0.0.1", dovecot.port, false);
      await greeting;
    },
    run(command: string): Promise<ImapResponse> {
      const tag = `b${++tags}`;
      return new Promise((done) => {
        waiting = { tag, done };
        void transport.write(`${tag} ${command}\r\n`);
      });
    },
    close: () => transport.close(),
  };
}

/** The page's rate: the bridge, the framing and the FETCH items of every message, with its header block. */
async function pageFetch(): Promise<{ messages: number; seconds: number }> {
  let messages = 0;
  const imap = commandRunner((response) => {
    if (!/^\d+$/.test(response.command) || !response.rest.startsWith("FETCH")) return;
    const fields = parseFetchFields(`${response.command} ${response.rest}`);
    parseRawHeaderBlock(fields["BODY[HEADER]"] ?? "");
    messages += 1;
  });
  await imap.open();
  await imap.run(`LOGIN ${USER} pass`);
  await imap.run("EXAMINE INBOX");
  const started = performance.now();
  const reply = await imap.run(FETCH);
  const seconds = (performance.now() - started) / 1000;
  if (reply.command !== "OK") throw new Error(`fetch failed: ${reply.raw}`);
  imap.close();
  return { messages, seconds };
}

function imaplibFetch(): { messages: number; seconds: number } {
  const script = resolve(import.meta.dirname, "imaplib_fetch.py");
  const output = execFileSync("python3", [script, "127.0.0.1", String(dovecot.port), USER, "pass"]);
  return JSON.parse(output.toString()) as { messages: number; seconds: number };
}

/** The client's own header fetch of every message, then the mapping to the shared model. */
async function clientFetchHeaders(): Promise<{ messages: number; seconds: number; mapSeconds: number }> {
  const client = new ImapClient(createDesktopTcpTransport());
  await client.connect("127.0.0.1", dovecot.port, false, USER, "pass");
  const uids = await client.withMailbox("INBOX", (s) => s.uidSearchAll());
  const started = performance.now();
  const rows = await client.withMailbox("INBOX", (s) => s.fetchHeaders(uids));
  const fetched = performance.now();
  for (const row of rows) headerToEmail(row, "INBOX", "bench");
  const mapSeconds = (performance.now() - fetched) / 1000;
  await client.logout();
  return { messages: rows.length, seconds: (fetched - started) / 1000, mapSeconds };
}

it("UID FETCH of the corpus: page and imaplib", async () => {
  // The first fetch makes Dovecot build its cache; it counts for neither side.
  imaplibFetch();
  const rate = (run: { messages: number; seconds: number }) => run.messages / run.seconds;
  let page = 0;
  let imaplib = 0;
  for (let run = 0; run < RUNS; run++) {
    const ours = await pageFetch();
    const theirs = imaplibFetch();
    if (ours.messages !== MESSAGES || theirs.messages !== MESSAGES) {
      throw new Error(`expected ${MESSAGES} messages, got ${ours.messages} and ${theirs.messages}`);
    }
    page = Math.max(page, rate(ours));
    imaplib = Math.max(imaplib, rate(theirs));
  }
  const client = await clientFetchHeaders();
  console.log(
    JSON.stringify({
      name: `IMAP UID FETCH of ${MESSAGES} messages (best of ${RUNS})`,
      pageMessagesPerSecond: Math.round(page),
      imaplibMessagesPerSecond: Math.round(imaplib),
      pageToImaplibRatio: Number((page / imaplib).toFixed(2)),
      clientFetchHeadersMessagesPerSecond: Math.round(rate(client)),
      headerToEmailMessagesPerSecond: Math.round(client.messages / client.mapSeconds),
      deliverSeconds: Number(deliverSeconds.toFixed(1)),
    }),
  );
});
