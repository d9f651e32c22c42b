// @vitest-environment jsdom
// The compose editor in the real application's engine: from creating its
// frame to the editor's "ready", and the longest frame while typing over a
// 200 KB quoted message.
import { it } from "vitest";

import { renderComposeEditorDocument } from "../../packages/ui/src/editor/editorDocument";
import { startAppSession } from "../../e2e/support/session";
import { SeededRandom } from "../corpus/random";
import { SENTENCES } from "../corpus/vocabulary";

const session = startAppSession();
const RUNS = 7;
const COLORS = { backgroundColor: "#ffffff", textColor: "#1a1a1a", linkColor: "#0a84ff" };

/** The frame's document as the pane builds it, its scripts pointing at the application's own assets. */
function editorDocument(initialHtml: string): string {
  return renderComposeEditorDocument({ initialHtml, ...COLORS }).replaceAll(
    new URL("/", document.baseURI).href,
    "app://localhost/",
  );
}

function quote(bytes: number): string {
  const random = new SeededRandom(11);
  const parts = ['<p>Sounds good.</p><blockquote type="cite">'];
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

/** Mounts the editor frame in the main page and resolves with the time to its "ready" message. */
const mountScript = `async (srcdoc, sandbox) => {
  document.getElementById("cv-editor-bench")?.remove();
  const frame = document.createElement("iframe");
  frame.id = "cv-editor-bench";
  frame.title = "compose-editor-bench";
  frame.setAttribute("sandbox", sandbox);
  frame.style.cssText = "position:fixed;left:0;top:0;width:800px;height:600px;border:none;z-index:99999";
  const start = performance.now();
  const ready = new Promise((done) => {
    const onMessage = (event) => {
      if (event.source !== frame.contentWindow) return;
      if (typeof event.data === "string" && event.data.includes('"ready"')) {
        window.removeEventListener("message", onMessage);
        done(performance.now() - start);
      }
    };
    window.addEventListener("message", onMessage);
  });
  frame.srcdoc = srcdoc;
  document.body.append(frame);
  return ready;
}`;

it("compose editor: open to ready, and typing over a 200 KB quote", async () => {
  const { page } = session.app;
  const sandbox = "allow-scripts allow-popups allow-popups-to-escape-sandbox allow-forms";
  const openTimes: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    openTimes.push(
      (await page.evaluate(
        `(${mountScript})(${JSON.stringify(editorDocument(""))}, ${JSON.stringify(sandbox)})`,
      )) as number,
    );
  }
  const body = quote(200_000);
  const quotedOpen = (await page.evaluate(
    `(${mountScript})(${JSON.stringify(editorDocument(body))}, ${JSON.stringify(sandbox)})`,
  )) as number;
  const handle = await page.$("#cv-editor-bench");
  const frame = await handle?.contentFrame();
  if (!frame) throw new Error("no editor frame");
  await frame.focus("#editor");
  // The caret at the top, above the quote, as when replying.
  await frame.evaluate(() => {
    const editor = document.getElementById("editor");
    const range = document.createRange();
    if (editor?.firstChild) range.setStart(editor.firstChild, 0);
    document.getSelection()?.removeAllRanges();
    document.getSelection()?.addRange(range);
    const gaps: number[] = [];
    let last = performance.now();
    const tick = (now: number) => {
      gaps.push(now - last);
      last = now;
      if (gaps.length < 100_000) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    (window as unknown as { __gaps: number[] }).__gaps = gaps;
  });
  await page.keyboard.type("Thanks, I will bring the slides and the printed agenda for everyone.", {
    delay: 30,
  });
  const gaps = await frame.evaluate(() => (window as unknown as { __gaps: number[] }).__gaps.slice(2));
  const sorted = [...gaps].sort((a, b) => a - b);
  console.log(
    JSON.stringify({
      name: "compose editor",
      openToReadyMs: Math.round(median(openTimes)),
      openWith200KbQuoteToReadyMs: Math.round(quotedOpen),
      typingFrames: gaps.length,
      typingFrameP95Ms: Number((sorted[Math.floor(sorted.length * 0.95)] ?? 0).toFixed(1)),
      typingFrameMaxMs: Number((sorted[sorted.length - 1] ?? 0).toFixed(1)),
      framesOver16ms: gaps.filter((gap) => gap > 16.7).length,
    }),
  );
});
