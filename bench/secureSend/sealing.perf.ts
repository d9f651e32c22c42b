// Sealing a Secure Send message with 10 MB of attachments in the real
// application's engine: the time, and the longest gap between the page's
// animation frames meanwhile (how long the window could not paint). Sealed
// on the application's own worker (as the outbox does) and, for comparison,
// on the window's thread.
import { it } from "vitest";

import { startAppSession } from "../../e2e/support/session";
import { buildSecureSealBundle, shippedSealWorkerPath } from "../../e2e/support/shippedSealWorker";

const session = startAppSession();
const RUNS = 3;

const sealScript = (workerPath: string | null) => `async () => {
  const { encryptSecureMessage, createWebCryptoPlatform, createWorkerSecureSealer } = window.__cvSeal;
  const workerPath = ${JSON.stringify(workerPath)};
  const seal = workerPath
    ? createWorkerSecureSealer(() => new Worker(workerPath, { type: "module" }))
    : (input) => encryptSecureMessage(createWebCryptoPlatform(), input);
  const attachments = [0, 1, 2, 3].map((n) => {
    const bytes = new Uint8Array(2.5 * 1024 * 1024);
    for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + n) & 255;
    return { name: "part-" + n + ".bin", mime: "application/octet-stream", bytes };
  });
  let longest = 0;
  let last = performance.now();
  let watching = true;
  const frame = (now) => {
    longest = Math.max(longest, now - last);
    last = now;
    if (watching) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  await new Promise((done) => setTimeout(done, 100));
  last = performance.now();
  longest = 0;
  // Tasks over 50 ms on the window's thread: what blocked it, as against a
  // frame that came late because the machine was busy.
  let longestTask = 0;
  const tasks = new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) longestTask = Math.max(longestTask, entry.duration);
  });
  tasks.observe({ entryTypes: ["longtask"] });
  const start = performance.now();
  await seal({
    bodyHtml: "<p>" + "terms ".repeat(2000) + "</p>",
    attachments,
    password: "Correct-Horse-Battery-9",
    hint: "",
    expiresAt: Date.now(),
  });
  const total = performance.now() - start;
  await new Promise((done) => requestAnimationFrame(done));
  watching = false;
  tasks.disconnect();
  return { total, longest, longestTask };
}`;

it("Secure Send: sealing 10 MB of attachments, on the worker and on the window's thread", async () => {
  const { page } = session.app;
  await page.evaluate(`${await buildSecureSealBundle(true)}; window.__cvSeal = __cvSeal; undefined`);
  const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
  for (const [thread, workerPath] of [
    ["worker", shippedSealWorkerPath()],
    ["window", null],
  ] as const) {
    const runs: { total: number; longest: number; longestTask: number }[] = [];
    for (let run = 0; run < RUNS; run++)
      runs.push((await page.evaluate(`(${sealScript(workerPath)})()`)) as never);
    console.log(
      JSON.stringify({
        // The aims read the worker's line: that is how the outbox seals.
        name: thread === "worker" ? "secure send seal" : "secure send seal on the window's thread",
        attachmentMegabytes: 10,
        medianMs: Math.round(median(runs.map((r) => r.total))),
        // Tenths: a steady 60 Hz stream's gap is 16.7 ms, which whole milliseconds would round to 17.
        longestFrameGapMs: Math.round(median(runs.map((r) => r.longest)) * 10) / 10,
        longestTaskMs: Math.round(median(runs.map((r) => r.longestTask))),
      }),
    );
  }
});
