// Selecting a newsletter in the real application's message list to the body
// frame's first height report (the body painted at its own height), for
// 200 KB and 2 MB newsletters stored from a loopback Dovecot, beside the same
// HTML without its images loaded as a bare srcdoc in the same page (a bare load
// with remote images would wait on their fetches). Aims: under 100 ms for
// 200 KB, at most twice the bare load.
import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, it } from "vitest";

import { type RunningApp } from "../../e2e/support/app";
import { launchAppWithKeyring } from "../../e2e/support/dbusSession";
import { declineFirstAccountPrompt, signInWithImap } from "../../e2e/support/imapSignIn";
import { startMailPeers, stopMailPeers, type MailPeers } from "../../e2e/support/mailPeers";
import { newsletter } from "./newsletter";

const USER = "reader";
const ADDRESS = `${USER}@example.test`;
const RUNS = 7;
const SIZES = [
  ["200 KB", 200_000],
  ["2 MB", 2_000_000],
] as const;

const headline = (name: string) => `Newsletter ${name.replace(" ", "")}`;
const html = (name: string, bytes: number, images: boolean) =>
  `<h1>${headline(name)}</h1>${newsletter(bytes, images)}`;

function message(name: string, bytes: number, minute: number): string {
  return [
    "From: Shop News <news@shop.example>",
    `To: ${ADDRESS}`,
    `Subject: ${headline(name)}`,
    `Date: Tue, 15 Dec 2026 09:${String(minute).padStart(2, "0")}:00 +0000`,
    `Message-ID: <news-${minute}@shop.example>`,
    "MIME-Version: 1.0",
    "Content-Type: text/html; charset=utf-8",
    "Content-Transfer-Encoding: base64",
    "",
    Buffer.from(html(name, bytes, true))
      .toString("base64")
      .replace(/.{76}/g, "$&\r\n"),
    "",
  ].join("\r\n");
}

let peers: MailPeers;
let app: RunningApp;

beforeAll(async () => {
  peers = await startMailPeers();
  SIZES.forEach(([name, bytes], index) => peers.dovecot.deliver(USER, message(name, bytes, index + 1)));
  app = await launchAppWithKeyring(peers.display.name, peers.dataRoot, peers.secrets.bus);
  await signInWithImap(app.page, {
    address: ADDRESS,
    user: USER,
    password: "pass",
    port: peers.dovecot.port,
  });
  await app.page.waitForSelector('[data-testid="inbox-shell"]', { timeout: 60_000 });
  await declineFirstAccountPrompt(app.page);
  for (const [name] of SIZES)
    await app.page.waitForSelector(`::-p-text(${headline(name)})`, { timeout: 60_000 });
}, 240_000);

afterAll(() => stopMailPeers({ ...peers, app }));

/** Clicks the message's row and answers the time to the first height report of its body frame. */
function selectToPaint(page: Page, subject: string): Promise<number> {
  return page.evaluate(
    (wanted) =>
      new Promise<number>((done, fail) => {
        const row = [...document.querySelectorAll('[role="option"]')].find((option) =>
          option.textContent?.includes(wanted),
        ) as HTMLElement | undefined;
        if (!row) return fail(new Error(`no row for ${wanted}`));
        const painted = () => {
          const frame = document.querySelector<HTMLIFrameElement>('iframe[title="email-body"]');
          const first = frame?.contentDocument?.querySelector("h1")?.textContent;
          // The frame starts at 400 px; the first height report sets the body's own.
          return first === wanted && frame?.style.height !== "400px";
        };
        // Seen as the height is set, in the animation frame whose paint shows it: a
        // poll of its own would wait for the next frame, which a newsletter's
        // thousands of image events hold back.
        const start = performance.now();
        const seen = new MutationObserver(() => {
          if (!painted()) return;
          seen.disconnect();
          clearTimeout(timeout);
          done(performance.now() - start);
        });
        const timeout = setTimeout(() => {
          seen.disconnect();
          fail(new Error(`${wanted} never painted`));
        }, 60_000);
        seen.observe(document.body, { subtree: true, childList: true, attributeFilter: ["style"] });
        row.click();
      }),
    subject,
  );
}

/** The same HTML, without images, loaded as a bare srcdoc in a frame of the page. */
function bareLoad(page: Page, text: string): Promise<number> {
  return page.evaluate(
    (body) =>
      new Promise<number>((done) => {
        const frame = document.createElement("iframe");
        frame.style.cssText = "position:fixed;left:0;top:0;width:700px;height:400px;border:none;opacity:0";
        const start = performance.now();
        frame.addEventListener(
          "load",
          () => {
            const took = performance.now() - start;
            frame.remove();
            done(took);
          },
          { once: true },
        );
        frame.srcdoc = body;
        document.body.append(frame);
      }),
    text,
  );
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;

it("selection to the body frame's first height report", async () => {
  const { page } = app;
  // Each message once, so both bodies are stored before the timed selections.
  const firstMs: Record<string, number> = {};
  for (const [name] of SIZES) firstMs[name] = await selectToPaint(page, headline(name));
  for (const [name, bytes] of SIZES) {
    const other = SIZES.find(([each]) => each !== name)?.[0] ?? name;
    const ours: number[] = [];
    const bare: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await selectToPaint(page, headline(other));
      ours.push(await selectToPaint(page, headline(name)));
      bare.push(await bareLoad(page, html(name, bytes, false)));
    }
    const openToPaintMs = median(ours);
    const bareImageFreeMs = median(bare);
    console.log(
      JSON.stringify({
        name: `message body selection ${name}`,
        firstSelectionMs: Math.round(firstMs[name] ?? 0),
        openToPaintMs: Math.round(openToPaintMs),
        bareImageFreeMs: Math.round(bareImageFreeMs),
        ratioToImageFree: Number((openToPaintMs / bareImageFreeMs).toFixed(2)),
        runsMs: ours.map(Math.round),
      }),
    );
  }
});
