import { execFileSync, spawn } from "node:child_process";
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import type { Browser, Page } from "puppeteer-core";

import {
  makeTestPki,
  startDovecot,
  type DovecotPeer,
  type TestPki,
} from "../../desktop-shared/src/testing/loopbackPeers";
import { hostBridgeModulePath, newDataRoot } from "../../e2e/support/app";
import { queryMailStore } from "../../e2e/support/hostCalls";
import { runtimeLogPath } from "../../e2e/support/runtimeLog";
import { startSecretService, type SecretServiceSession } from "../../e2e/support/secretService";
import { storeImapAccount } from "../../e2e/support/storedImapAccount";
import { startXvfb, type Display } from "../../e2e/support/xvfb";
import { generateCorpus, toMbox } from "../corpus/corpus";

export const USER = "bench";
export const KEYCHAIN = { QTKEYCHAIN_BACKEND: "libsecret" };

/** A display, a Secret Service and a loopback Dovecot whose INBOX holds `messages` corpus messages. */
export interface BenchDesk {
  display: Display;
  secrets: SecretServiceSession;
  dovecot: DovecotPeer;
  stop(): Promise<void>;
}

export async function startBenchDesk(messages: number): Promise<BenchDesk> {
  const pki: TestPki = makeTestPki();
  const [display, secrets, dovecot] = await Promise.all([
    startXvfb(),
    startSecretService(),
    // The shipped binary trusts only public roots: plain IMAP, which only 127.0.0.1 is allowed.
    startDovecot(pki, { plaintext: true, configExtra: "ssl = no" }),
  ]);
  const scratch = mkdtempSync(join(tmpdir(), "corvanta-startup-bench-"));
  // Dovecot's mail processes may run as another account: the mbox must be theirs to read.
  chmodSync(scratch, 0o777);
  const mbox = join(scratch, "corpus.mbox");
  writeFileSync(mbox, toMbox(generateCorpus({ count: messages })), { mode: 0o644 });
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
  return {
    display,
    secrets,
    dovecot,
    async stop() {
      await Promise.all([dovecot.stop(), secrets.stop(), display.stop()]);
      pki.remove();
      rmSync(scratch, { recursive: true, force: true });
    },
  };
}

/** A fresh data folder with the bench user's account stored in it, as the form stores it. */
export async function dataRootWithAccount(desk: BenchDesk): Promise<string> {
  const dataRoot = newDataRoot();
  await storeImapAccount(
    dataRoot,
    { ...KEYCHAIN, DBUS_SESSION_BUS_ADDRESS: desk.secrets.bus.address },
    {
      email: `${USER}@example.test`,
      login: USER,
      password: "pass",
      imapHost: "127.0.0.1",
      imapPort: desk.dovecot.port,
      useTls: false,
      smtpHost: "127.0.0.1",
      smtpPort: 587,
      smtpSecurity: "starttls",
    },
  );
  return dataRoot;
}

/** Fills onboarding's IMAP form for the bench user on the loopback Dovecot at `port`, as a user types it. */
export async function fillImapForm(page: Page, port: number): Promise<void> {
  await page.waitForSelector('button[aria-label="Sign in with IMAP"]', { timeout: 30_000 });
  await page.click('button[aria-label="Sign in with IMAP"]');
  await page.click("::-p-text(Connect anyway)");
  await page.waitForSelector('input[aria-label="Email"]');
  const fields: [string, string][] = [
    ["Email", `${USER}@example.test`],
    ["Username", USER],
    ["Password", "pass"],
    ["IMAP Server", "127.0.0.1"],
    ["SMTP Server", "127.0.0.1"],
  ];
  for (const [label, value] of fields) await page.type(`input[aria-label="${label}"]`, value);
  // TLS off (plain IMAP, which only 127.0.0.1 is allowed), then the server's port.
  await page.click('[aria-label="TLS"]');
  const portField = 'input[aria-label="IMAP Port"]';
  await page.click(portField, { clickCount: 3 });
  await page.keyboard.press("Backspace");
  await page.type(portField, String(port));
}

/** Presses the form's "Connect" inside the page, so the press's time is the page's own. */
export async function pressConnect(page: Page): Promise<void> {
  await page.evaluate(() =>
    [...document.querySelectorAll("button")].find((button) => button.textContent === "Connect")?.click(),
  );
}

/** The runtime log's lines with their host times (Unix ms). */
export function timedLogLines(dataRoot: string): { at: number; text: string }[] {
  return readFileSync(runtimeLogPath(dataRoot), "utf8")
    .split("\n")
    .map((line) => /^(\d+) (.*)$/.exec(line))
    .filter((match): match is RegExpExecArray => match !== null)
    .map((match) => ({ at: Number(match[1]), text: match[2] ?? "" }));
}

/** Polls the store until its first envelope is committed; the time (Unix ms) it was first seen. */
export async function firstEnvelopeCommitted(page: Page, timeoutMs = 60_000): Promise<number> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    const [row] = await queryMailStore<{ n: number }>(page, "SELECT count(*) AS n FROM emails").catch(
      () => [],
    );
    if ((row?.n ?? 0) > 0) return Date.now();
    await new Promise((settle) => setTimeout(settle, 5));
  }
  throw new Error("no envelope was committed");
}

/**
 * Starts bench/startup/hostLoopProbe.mjs on the application's web engine:
 * the longest stall of the host's event loop, measured from a process of its
 * own; `stop` gives it once the probe has attached and run.
 */
export async function startHostLoopProbe(browser: Browser): Promise<{ stop(): Promise<number> }> {
  const child = spawn(
    process.execPath,
    [join(import.meta.dirname, "hostLoopProbe.mjs"), browser.wsEndpoint()],
    {
      stdio: ["pipe", "pipe", "inherit"],
    },
  );
  let output = "";
  child.stdout.on("data", (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<number | null>((settle) => child.on("exit", settle));
  return {
    stop: async () => {
      child.stdin.end();
      const code = await exited;
      const result = /\{.*\}/.exec(output);
      if (code !== 0 || !result) throw new Error(`the host loop probe failed (exit ${code}): ${output}`);
      return (JSON.parse(result[0]) as { longestMs: number }).longestMs;
    },
  };
}

/**
 * Starts, inside the page, back-to-back calls of a command that does nothing
 * but answer; `stop` gives the longest round trip seen. A long one means the
 * host's event loop (or the page's thread) was stalled for that long.
 */
export async function startStallProbe(page: Page): Promise<{ stop(): Promise<number> }> {
  await page.evaluate(`(async () => {
    const bridge = await import(${JSON.stringify(hostBridgeModulePath())});
    const probe = (window.__stallProbe = { running: true, longest: 0 });
    (async () => {
      while (probe.running) {
        const start = performance.now();
        await bridge.invoke("corvanta_data_path", { filename: "" }).catch(() => undefined);
        probe.longest = Math.max(probe.longest, performance.now() - start);
      }
    })();
  })()`);
  return {
    stop: () =>
      page.evaluate(
        `(() => { const probe = window.__stallProbe; probe.running = false; return probe.longest; })()`,
      ) as Promise<number>,
  };
}
