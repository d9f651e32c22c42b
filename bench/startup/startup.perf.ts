// The real application started with an IMAP account stored beforehand on a
// loopback Dovecot of 20,000 messages: the time from the first "[boot]" line
// of the runtime log to the first inbox page committed to the store, split by
// the start-up markers, and the longest round trip of a no-op host command
// during it. One JSON line.
import { rmSync } from "node:fs";

import { afterAll, beforeAll, it } from "vitest";

import { launchAppOnBus } from "../../e2e/support/dbusSession";
import {
  dataRootWithAccount,
  firstEnvelopeCommitted,
  KEYCHAIN,
  startBenchDesk,
  startHostLoopProbe,
  startStallProbe,
  timedLogLines,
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

it("start-up with a stored IMAP account to the first inbox page committed", async () => {
  const totals: number[] = [];
  const stalls: number[] = [];
  const hostStalls: number[] = [];
  let phases: Record<string, number> = {};
  for (let run = 0; run < RUNS; run++) {
    // Every run starts from the stored account alone, as after adding it.
    const dataRoot = await dataRootWithAccount(desk);
    const app = await launchAppOnBus(desk.display.name, dataRoot, desk.secrets.bus, KEYCHAIN);
    const hostProbe = await startHostLoopProbe(app.browser);
    const probe = await startStallProbe(app.page);
    const committedAt = await firstEnvelopeCommitted(app.page);
    stalls.push(await probe.stop());
    hostStalls.push(await hostProbe.stop());
    const boot = timedLogLines(dataRoot).filter((line) => line.text.includes("[boot]"));
    const first = boot[0]?.at ?? NaN;
    totals.push(committedAt - first);
    phases = Object.fromEntries([
      ...boot.map((line) => [line.text.replace(/^.*\[boot\] /, ""), line.at - first]),
      ["first inbox page committed", committedAt - first],
    ]);
    await app.stop();
    rmSync(dataRoot, { recursive: true, force: true });
  }
  console.log(
    JSON.stringify({
      name: "start-up to the first inbox page (stored IMAP account, 20,000 messages on a loopback Dovecot)",
      runs: RUNS,
      medianMs: Math.round(median(totals)),
      runsMs: totals.map(Math.round),
      lastRunPhasesMs: phases,
      longestHostLoopRoundTripMs: Math.round(Math.max(...hostStalls)),
      longestNoOpRoundTripMs: Math.round(Math.max(...stalls)),
      aim: "under 1,000 ms; no host stall over 16 ms",
    }),
  );
});
