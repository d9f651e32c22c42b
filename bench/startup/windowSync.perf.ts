// The real application, first run, adding an IMAP account through its form
// against a loopback Dovecot of 20,000 messages: from "Connect" to the first
// inbox page committed and to the last of the 20,000 envelopes committed to
// the encrypted store (messages per second, in all and for the rest after the
// first page), with every frame the page drew meanwhile. In the same run
// mbsync pulls the same mailbox into a Maildir, with fsync and without. One
// JSON line.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, it } from "vitest";

import { hostBridgeModulePath, newDataRoot } from "../../e2e/support/app";
import { launchAppOnBus } from "../../e2e/support/dbusSession";
import { mbsyncPullSeconds } from "../support/mbsync";
import { fillImapForm, KEYCHAIN, startBenchDesk, USER, type BenchDesk } from "./appOnDovecot";

const MESSAGES = 20_000;
const RUNS = 3;
/** How often the page counts the stored envelopes: often enough to time a sync of seconds, rare enough to cost nothing. */
const COUNT_EVERY_MS = 50;

let desk: BenchDesk;
const scratch = mkdtempSync(join(tmpdir(), "corvanta-window-sync-bench-"));

beforeAll(async () => {
  desk = await startBenchDesk(MESSAGES);
});
afterAll(async () => {
  await desk?.stop();
  rmSync(scratch, { recursive: true, force: true });
});

/** One sync as the page saw it, every time in ms from the press of "Connect". */
interface WindowSync {
  firstPageMs: number;
  /** When more than the first page was first seen stored: the pull of the rest under way. */
  restStartedMs: number;
  firstPageEnvelopes: number;
  allStoredMs: number;
  stored: number;
  /** Frames drawn from the press to the last envelope, and those after the first page only. */
  frames: FrameFigures;
  framesAfterFirstPage: FrameFigures;
}

interface FrameFigures {
  longestMs: number;
  over50ms: number;
  over16ms: number;
  count: number;
}

/**
 * Presses "Connect" in the page, then draws every animation frame and counts
 * the stored envelopes every `COUNT_EVERY_MS` until all `messages` are there
 * (or `timeoutMs` passed); all in the page, on the page's own clock.
 */
async function connectAndWatch(page: Page, messages: number, timeoutMs: number): Promise<WindowSync> {
  // A script text, so the test runner's module transform leaves its dynamic import alone.
  await page.evaluate(
    `import(${JSON.stringify(hostBridgeModulePath())}).then((bridge) => { window.__benchBridge = bridge; })`,
  );
  return page.evaluate(
    async (expected: number, everyMs: number, limitMs: number) => {
      const bridge = (
        window as unknown as { __benchBridge: { invoke<T>(command: string, args: unknown): Promise<T> } }
      ).__benchBridge;
      const dataDir = await bridge.invoke<string>("corvanta_data_path", { filename: "" });
      const store = `${dataDir.replace(/\/$/, "")}/corvanta.db`;
      const frames: { at: number; ms: number }[] = [];
      let running = true;
      let last = performance.now();
      const tick = (now: number) => {
        frames.push({ at: now, ms: now - last });
        last = now;
        if (running) requestAnimationFrame(tick);
      };
      const started = performance.now();
      requestAnimationFrame(tick);
      [...document.querySelectorAll("button")].find((button) => button.textContent === "Connect")?.click();
      let firstPageAt = NaN;
      let firstPageEnvelopes = 0;
      let restStartedAt = NaN;
      let stored = 0;
      while (stored < expected && performance.now() - started < limitMs) {
        await new Promise((settle) => setTimeout(settle, everyMs));
        const rows = await bridge
          .invoke<{ n: number }[]>("db_query", {
            path: store,
            sql: "SELECT count(*) AS n FROM emails",
            params: [],
          })
          .catch(() => [{ n: 0 }]);
        stored = rows[0]?.n ?? 0;
        if (stored > 0 && Number.isNaN(firstPageAt)) {
          firstPageAt = performance.now();
          firstPageEnvelopes = stored;
        } else if (stored > firstPageEnvelopes && Number.isNaN(restStartedAt)) {
          restStartedAt = performance.now();
        }
      }
      const allStoredAt = performance.now();
      running = false;
      const figures = (from: number): FrameFigures => {
        const drawn = frames.filter((frame) => frame.at > from && frame.at <= allStoredAt);
        return {
          longestMs: Math.round(Math.max(0, ...drawn.map((frame) => frame.ms))),
          over50ms: drawn.filter((frame) => frame.ms > 50).length,
          over16ms: drawn.filter((frame) => frame.ms > 16.7).length,
          count: drawn.length,
        };
      };
      return {
        firstPageMs: firstPageAt - started,
        restStartedMs: restStartedAt - started,
        firstPageEnvelopes,
        allStoredMs: allStoredAt - started,
        stored,
        frames: figures(started),
        framesAfterFirstPage: figures(firstPageAt),
      };
    },
    messages,
    COUNT_EVERY_MS,
    timeoutMs,
  );
}

const median = (values: readonly number[]) =>
  [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)] ?? NaN;

it("Connect to all 20,000 envelopes stored, beside mbsync", async () => {
  const source = { port: desk.dovecot.port, user: USER, password: "pass" };
  // Dovecot builds its index on the first pull; it counts for no one.
  mbsyncPullSeconds(source, scratch, false);
  const syncs: WindowSync[] = [];
  for (let run = 0; run < RUNS; run++) {
    const dataRoot = newDataRoot();
    const app = await launchAppOnBus(desk.display.name, dataRoot, desk.secrets.bus, KEYCHAIN);
    await fillImapForm(app.page, desk.dovecot.port);
    const sync = await connectAndWatch(app.page, MESSAGES, 120_000);
    await app.stop();
    rmSync(dataRoot, { recursive: true, force: true });
    if (sync.stored !== MESSAGES) throw new Error(`stored ${sync.stored} of ${MESSAGES} envelopes in 120 s`);
    syncs.push(sync);
  }
  const fsyncSeconds = mbsyncPullSeconds(source, scratch, true);
  const noFsyncSeconds = mbsyncPullSeconds(source, scratch, false);
  const ours = MESSAGES / (median(syncs.map((sync) => sync.allStoredMs)) / 1000);
  // The rest's own rate: from the first envelope past the first page to the last.
  const rest = median(
    syncs.map(
      (sync) => (MESSAGES - sync.firstPageEnvelopes) / ((sync.allStoredMs - sync.restStartedMs) / 1000),
    ),
  );
  const ratio = (value: number) => Number(value.toFixed(2));
  console.log(
    JSON.stringify({
      name: `IMAP account added in the application, ${MESSAGES} messages synced`,
      runs: RUNS,
      firstPageMs: Math.round(median(syncs.map((sync) => sync.firstPageMs))),
      allStoredMs: Math.round(median(syncs.map((sync) => sync.allStoredMs))),
      messagesPerSecond: Math.round(ours),
      restStartedMs: Math.round(median(syncs.map((sync) => sync.restStartedMs))),
      restMessagesPerSecond: Math.round(rest),
      runsAllStoredMs: syncs.map((sync) => Math.round(sync.allStoredMs)),
      longestFrameMs: Math.max(...syncs.map((sync) => sync.frames.longestMs)),
      longestFrameAfterFirstPageMs: Math.max(...syncs.map((sync) => sync.framesAfterFirstPage.longestMs)),
      runsFrames: syncs.map((sync) => sync.frames),
      runsFramesAfterFirstPage: syncs.map((sync) => sync.framesAfterFirstPage),
      mbsyncFsyncMessagesPerSecond: Math.round(MESSAGES / fsyncSeconds),
      mbsyncNoFsyncMessagesPerSecond: Math.round(MESSAGES / noFsyncSeconds),
      toMbsyncFsyncRatio: ratio(ours / (MESSAGES / fsyncSeconds)),
    }),
  );
});
