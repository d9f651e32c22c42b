// The compose editor in the running application's page and engine, with its
// real page side (the frame's document and the message channel) and its real
// frame scripts. Opening a draft as the composer does once the inbox was idle:
// a frame loaded ahead and parked gets the draft, to the editor's "ready"
// (empty and over a 200 KB quote); and, for comparison, a draft opened before
// that, from creating its frame to "ready". Then typing above the quote, one key per frame, where
// each keystroke's own work (its event handlers, then the rendering of the
// frame that shows it) is what must fit in a 16 ms frame. Gaps between
// animation frames are not measured: on an idle or loaded machine they follow
// the display's clock and the scheduler, not the editor.
import { join } from "node:path";

import type { Frame, Page } from "puppeteer-core";
import { it } from "vitest";

import { buildPageBundle } from "../../e2e/support/messageBodyBundle";
import { startAppSession } from "../../e2e/support/session";
import { SeededRandom } from "../corpus/random";
import { SENTENCES } from "../corpus/vocabulary";

const session = startAppSession();
const RUNS = 7;
const TYPED = "Thanks, I will bring the slides and the printed agenda for everyone.";
const FRAME_BUDGET_MS = 16;

function quote(bytes: number): string {
  const random = new SeededRandom(11);
  const parts = ['<p><br></p><p>On 16/12/2026, Bob wrote:</p><blockquote type="cite">'];
  let size = parts[0]?.length ?? 0;
  while (size < bytes) {
    const paragraph = `<p>${random.pick(SENTENCES)} ${random.pick(SENTENCES)}</p>`;
    parts.push(paragraph);
    size += paragraph.length;
  }
  parts.push("</blockquote>");
  return parts.join("");
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;
const percentile = (values: number[], share: number) =>
  [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * share))] ?? 0;
const round1 = (value: number) => Number(value.toFixed(1));

interface EditorApi {
  createEditorChannel(options: object): { dispose(): void; load(html: string): void };
  renderComposeEditorDocument(input: object): string;
  COMPOSE_EDITOR_COLORS: { light: object };
  EDITOR_FRAME_SANDBOX: string;
}

interface BenchGlobals {
  __cvEditor: EditorApi;
  __cvEditorClose?: () => void;
  __cvEditorCreatedAt: number;
  __cvEditorChannel?: { load(html: string): void };
  __cvEditorOnReady?: () => void;
}

/**
 * Opens the editor as the compose pane does (document built in the page, the
 * channel listening, the frame attached) and resolves with the milliseconds
 * until the channel hands over "ready". A parked frame is the one the
 * composer loads ahead, waiting for a draft.
 */
function openEditor(page: Page, initialHtml: string, parked = false): Promise<number> {
  return page.evaluate(
    (html, parkedFrame) => {
      const globals = window as unknown as BenchGlobals;
      const api = globals.__cvEditor;
      globals.__cvEditorClose?.();
      const start = performance.now();
      globals.__cvEditorCreatedAt = performance.timeOrigin + start;
      const frame = document.createElement("iframe");
      frame.title = "compose-editor-bench";
      frame.setAttribute("sandbox", api.EDITOR_FRAME_SANDBOX);
      frame.style.cssText = "position:fixed;left:0;top:0;width:800px;height:600px;border:none;z-index:99999";
      return new Promise<number>((ready) => {
        globals.__cvEditorOnReady = () => ready(performance.now() - start);
        const channel = api.createEditorChannel({
          host: window,
          frame: () => frame.contentWindow,
          handlers: () => ({ onReady: () => globals.__cvEditorOnReady?.() }),
        });
        globals.__cvEditorChannel = channel;
        globals.__cvEditorClose = () => {
          channel.dispose();
          frame.remove();
        };
        frame.srcdoc = api.renderComposeEditorDocument({
          initialHtml: html,
          parked: parkedFrame,
          ...api.COMPOSE_EDITOR_COLORS.light,
        });
        document.body.append(frame);
      });
    },
    initialHtml,
    parked,
  );
}

/** Opens a draft in the open frame, as the composer does with its parked one; milliseconds to "ready". */
function loadDraft(page: Page, html: string): Promise<number> {
  return page.evaluate(
    (body) =>
      new Promise<number>((ready) => {
        const globals = window as unknown as BenchGlobals;
        const start = performance.now();
        globals.__cvEditorOnReady = () => ready(performance.now() - start);
        globals.__cvEditorChannel?.load(body);
      }),
    html,
  );
}

interface OpenPhases {
  /** From creating the frame to its document's start. */
  toDocumentMs: number;
  /** From the document's start to the end of its scripts: fetched, evaluated, and the editor built. */
  editorBuiltMs: number;
}

/** Where the last open's time went, read from the frame's own timeline after its "ready". */
async function openPhases(page: Page): Promise<OpenPhases> {
  const frame = await benchFrame(page);
  const createdAt = await page.evaluate(
    () => (window as unknown as { __cvEditorCreatedAt: number }).__cvEditorCreatedAt,
  );
  return frame.evaluate((created) => {
    const navigation = performance.getEntriesByType("navigation")[0] as
      PerformanceNavigationTiming | undefined;
    return {
      toDocumentMs: performance.timeOrigin - created,
      editorBuiltMs: navigation?.domContentLoadedEventStart ?? Number.NaN,
    };
  }, createdAt);
}

async function benchFrame(page: Page): Promise<Frame> {
  const frame = await (await page.$('iframe[title="compose-editor-bench"]'))?.contentFrame();
  if (!frame) throw new Error("no editor frame");
  return frame;
}

/**
 * Records, for each keystroke, the time its handlers ran (from the key's
 * first listener to the last of its input events) plus the rendering of the
 * next frame (from that frame's animation callback to the first task after
 * it), and the time from the key's event to that frame.
 */
function recordKeystrokes(frame: Frame): Promise<void> {
  return frame.evaluate(() => {
    type Sample = { busyMs: number; toFrameMs: number };
    const samples: Sample[] = [];
    (window as unknown as { __cvKeys: Sample[] }).__cvKeys = samples;
    let current: { at: number; start: number; handled: number } | null = null;
    document.addEventListener(
      "keydown",
      (event) => {
        const start = performance.now();
        const key = { at: event.timeStamp, start, handled: start };
        current = key;
        requestAnimationFrame(() => {
          const frameStart = performance.now();
          const after = new MessageChannel();
          after.port1.onmessage = () => {
            const frameEnd = performance.now();
            samples.push({
              busyMs: key.handled - key.start + (frameEnd - frameStart),
              toFrameMs: frameEnd - key.at,
            });
          };
          after.port2.postMessage(null);
        });
      },
      true,
    );
    // Listeners on the window in the bubbling phase run after the editor's own.
    for (const type of ["keydown", "keypress", "beforeinput", "input"])
      window.addEventListener(type, () => {
        if (current) current.handled = performance.now();
      });
  });
}

it("compose editor: open to ready, and each keystroke's work over a 200 KB quote", async () => {
  const { page } = session.app;
  await page.evaluate(
    `${await buildPageBundle(join(import.meta.dirname, "../../e2e/support/composeEditorEntry.ts"), "__cvEditor")}; window.__cvEditor = __cvEditor; undefined`,
  );
  const coldOpenTimes: number[] = [];
  const phases: OpenPhases[] = [];
  for (let run = 0; run < RUNS; run++) {
    coldOpenTimes.push(await openEditor(page, ""));
    phases.push(await openPhases(page));
  }
  const phase = (key: keyof OpenPhases) => Math.round(median(phases.map((entry) => entry[key])));
  const body = quote(200_000);
  const coldQuotedOpenTimes: number[] = [];
  for (let run = 0; run < 3; run++) coldQuotedOpenTimes.push(await openEditor(page, body));
  const loadAheadMs = await openEditor(page, "", true);
  const openTimes: number[] = [];
  for (let run = 0; run < RUNS; run++) openTimes.push(await loadDraft(page, ""));
  const quotedOpenTimes: number[] = [];
  for (let run = 0; run < 3; run++) quotedOpenTimes.push(await loadDraft(page, body));

  const frame = await benchFrame(page);
  await frame.focus("#editor");
  // The caret on the typing line above the quote, as when replying.
  await frame.evaluate(() => {
    const line = document.getElementById("editor")?.firstElementChild;
    if (!line) return;
    const range = document.createRange();
    range.setStart(line, 0);
    document.getSelection()?.removeAllRanges();
    document.getSelection()?.addRange(range);
  });
  await recordKeystrokes(frame);
  // One key per frame or more: each keystroke is measured on its own.
  await page.keyboard.type(TYPED, { delay: 50 });
  await new Promise((settle) => setTimeout(settle, 300));
  const keys = await frame.evaluate(
    () => (window as unknown as { __cvKeys: { busyMs: number; toFrameMs: number }[] }).__cvKeys,
  );
  const typedThrough = await frame.evaluate(
    (typed) => document.getElementById("editor")?.innerText.includes(typed) ?? false,
    TYPED,
  );
  await page.evaluate(() => (window as unknown as { __cvEditorClose?: () => void }).__cvEditorClose?.());
  if (!typedThrough) throw new Error("the typed text did not reach the editor");
  const busy = keys.map((key) => key.busyMs);
  const toFrame = keys.map((key) => key.toFrameMs);
  console.log(
    JSON.stringify({
      name: "compose editor",
      openToReadyMs: Math.round(median(openTimes)),
      openWith200KbQuoteToReadyMs: Math.round(median(quotedOpenTimes)),
      loadAheadMs: Math.round(loadAheadMs),
      coldOpenToReadyMs: Math.round(median(coldOpenTimes)),
      coldOpenPhasesMs: {
        toFrameDocument: phase("toDocumentMs"),
        editorBuilt: phase("editorBuiltMs"),
      },
      coldOpenWith200KbQuoteToReadyMs: Math.round(median(coldQuotedOpenTimes)),
      keystrokes: keys.length,
      keystrokeWorkMedianMs: round1(median(busy)),
      keystrokeWorkP95Ms: round1(percentile(busy, 0.95)),
      keystrokeWorkMaxMs: round1(Math.max(0, ...busy)),
      keystrokesOver16ms: busy.filter((ms) => ms > FRAME_BUDGET_MS).length,
      keyToFrameP95Ms: round1(percentile(toFrame, 0.95)),
    }),
  );
});
