// Time from showing a message to the body frame's first height report, in
// the real application's engine, beside the same HTML as a bare srcdoc and
// beside it without its images: a bare load of a body with remote images
// waits for their fetches to fail while ours holds them back, so the
// image-free load is the fair floor. Each step of ours is timed on its own.
import type { Page } from "puppeteer-core";
import { it } from "vitest";

import { buildMessageBodyBundle, loadMessageBodyBundle } from "../../e2e/support/messageBodyBundle";
import { startAppSession } from "../../e2e/support/session";
import { newsletter } from "./newsletter";

const session = startAppSession();
const RUNS = 7;
/** A bare load with remote images waits on the network; it is cut off here. */
const BARE_CAP_MS = 20_000;

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;

type Phases = Record<string, number>;
type Measure = "ours" | "stepped" | "bare";

/** Installs the three measurements in the page; each call runs one of them once. */
function installMeasurements(page: Page): Promise<void> {
  return page.evaluate((capMs) => {
    const api = (window as unknown as { __cvBody: Record<string, (...args: unknown[]) => unknown> })
      .__cvBody as unknown as {
      resolverPass(h: string): string;
      sanitizeHtml(h: string, o: object): { html: string };
      wrapInPaperCard(h: string, w: number, o: object): string;
      driveEmailIframe(f: HTMLIFrameElement, t: string, h: (px: number) => void, o: object): () => void;
      scrubFrameDocument(t: string, fixes: (d: Document) => void): string;
      fixFrameLayout(d: Document): void;
      applyContrastPass(d: Document): void;
      measureFrameDocument(d: Document): number;
      BODY_FRAME_SANDBOX: string;
    };
    const frameFor = () => {
      document.getElementById("cv-bench")?.remove();
      const frame = document.createElement("iframe");
      frame.id = "cv-bench";
      frame.setAttribute("sandbox", api.BODY_FRAME_SANDBOX);
      frame.style.cssText = "position:fixed;left:0;top:0;width:700px;height:400px;border:none";
      document.body.append(frame);
      return frame;
    };
    const loaded = (frame: HTMLIFrameElement, text: string, cap = Infinity) =>
      new Promise<void>((done) => {
        frame.addEventListener("load", () => done(), { once: true });
        if (cap !== Infinity) setTimeout(done, cap);
        frame.srcdoc = text;
      });
    const ours = async (body: string): Promise<Phases> => {
      const frame = frameFor();
      const start = performance.now();
      await new Promise<void>((done) => {
        const clean = api.sanitizeHtml(api.resolverPass(body), { blockRemoteContent: true }).html;
        const text = api.wrapInPaperCard(clean, 684, { blockRemoteImages: true, darkMode: false });
        const release = api.driveEmailIframe(
          frame,
          text,
          () => {
            // The first height report is the paint; the driver is released after it.
            setTimeout(() => release(), 0);
            done();
          },
          {},
        );
      });
      return { total: performance.now() - start };
    };
    const stepped = async (body: string): Promise<Phases> => {
      const phases: Phases = {};
      let at = performance.now();
      const lap = (phase: string) => {
        const now = performance.now();
        phases[phase] = now - at;
        at = now;
      };
      const resolved = api.resolverPass(body);
      lap("resolverPass");
      const clean = api.sanitizeHtml(resolved, { blockRemoteContent: true }).html;
      lap("sanitize");
      const text = api.wrapInPaperCard(clean, 684, { blockRemoteImages: true, darkMode: false });
      lap("wrap");
      const prepared = api.scrubFrameDocument(text, api.fixFrameLayout);
      lap("scrubAndFix");
      const frame = frameFor();
      lap("frame");
      // Parsed is when ours reports its first height; the load event waits for
      // every held-back image's placeholder on top of that.
      const before = frame.contentDocument;
      const load = loaded(frame, prepared);
      await new Promise<void>((done) => {
        const parsed = () => {
          const doc = frame.contentDocument;
          if (doc && doc !== before && doc.documentElement && doc.readyState !== "loading") done();
          else requestAnimationFrame(parsed);
        };
        requestAnimationFrame(parsed);
      });
      lap("parse");
      await load;
      lap("loadEvent");
      const doc = frame.contentDocument;
      if (doc) {
        api.applyContrastPass(doc);
        lap("contrast");
        api.measureFrameDocument(doc);
        lap("measure");
      }
      return phases;
    };
    const bare = async (body: string): Promise<Phases> => {
      const frame = frameFor();
      const start = performance.now();
      await loaded(frame, body, capMs);
      return { total: performance.now() - start };
    };
    (window as unknown as { __cvBench: Record<Measure, (body: string) => Promise<Phases>> }).__cvBench = {
      ours,
      stepped,
      bare,
    };
  }, BARE_CAP_MS);
}

const measure = (page: Page, which: Measure, body: string) =>
  page.evaluate(
    (w, b) =>
      (window as unknown as { __cvBench: Record<string, (body: string) => Promise<Phases>> }).__cvBench[w]?.(
        b,
      ),
    which,
    body,
  ) as Promise<Phases>;

it("open to first paint of a message body", async () => {
  const { page } = session.app;
  await loadMessageBodyBundle(page, await buildMessageBodyBundle());
  await installMeasurements(page);
  for (const [name, bytes] of [
    ["200 KB", 200_000],
    ["2 MB", 2_000_000],
  ] as const) {
    const html = newsletter(bytes, true);
    const imageFree = newsletter(bytes, false);
    const ours: number[] = [];
    const imageFreeBare: number[] = [];
    const steps: Phases[] = [];
    for (let run = 0; run < RUNS; run++) {
      ours.push((await measure(page, "ours", html)).total ?? 0);
      steps.push(await measure(page, "stepped", html));
      imageFreeBare.push((await measure(page, "bare", imageFree)).total ?? 0);
    }
    // Once: it waits for every image fetch to fail, up to the cap.
    const bareSrcdocMs = (await measure(page, "bare", html)).total ?? 0;
    const openToPaintMs = median(ours);
    const bareImageFreeMs = median(imageFreeBare);
    const phases = Object.fromEntries(
      Object.keys(steps[0] ?? {}).map((phase) => [
        phase,
        Math.round(median(steps.map((run) => run[phase] ?? 0))),
      ]),
    );
    console.log(
      JSON.stringify({
        name: `message body ${name}`,
        bytes: html.length,
        openToPaintMs: Math.round(openToPaintMs),
        bareSrcdocMs: Math.round(bareSrcdocMs),
        bareImageFreeMs: Math.round(bareImageFreeMs),
        ratioToImageFree: Number((openToPaintMs / bareImageFreeMs).toFixed(2)),
        phases,
      }),
    );
  }
});
