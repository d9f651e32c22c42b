// Sealing a Secure Send message with 10 MB of attachments in the real
// application's engine: the time, and the longest gap between the page's
// animation frames meanwhile (how long the window could not paint).
import { join } from "node:path";

import { it } from "vitest";
import { build } from "vite";

import { startAppSession } from "../../e2e/support/session";

const session = startAppSession();
const RUNS = 3;

async function bundle(): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      lib: { entry: join(import.meta.dirname, "sealEntry.ts"), formats: ["iife"], name: "__cvSeal" },
    },
  });
  const result = Array.isArray(output) ? output[0] : output;
  return (result as { output: { code: string }[] }).output[0]?.code ?? "";
}

const sealScript = `async () => {
  const { encryptSecureMessage, createWebCryptoPlatform } = window.__cvSeal;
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
  const start = performance.now();
  await encryptSecureMessage(createWebCryptoPlatform(), {
    bodyHtml: "<p>" + "terms ".repeat(2000) + "</p>",
    attachments,
    password: "Correct-Horse-Battery-9",
    hint: "",
    expiresAt: Date.now(),
  });
  const total = performance.now() - start;
  await new Promise((done) => requestAnimationFrame(done));
  watching = false;
  return { total, longest };
}`;

it("Secure Send: sealing 10 MB of attachments in the page", async () => {
  const { page } = session.app;
  await page.evaluate(`${await bundle()}; window.__cvSeal = __cvSeal; undefined`);
  const runs: { total: number; longest: number }[] = [];
  for (let run = 0; run < RUNS; run++) runs.push((await page.evaluate(`(${sealScript})()`)) as never);
  const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
  console.log(
    JSON.stringify({
      name: "secure send seal",
      attachmentMegabytes: 10,
      medianMs: Math.round(median(runs.map((r) => r.total))),
      longestFrameGapMs: Math.round(median(runs.map((r) => r.longest))),
    }),
  );
});
