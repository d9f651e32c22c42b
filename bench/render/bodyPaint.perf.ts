// Time from showing a message to the body frame's first height report, in
// the real application's engine, beside the same HTML as a bare srcdoc.
import { it } from "vitest";

import { buildMessageBodyBundle, loadMessageBodyBundle } from "../../e2e/support/messageBodyBundle";
import { startAppSession } from "../../e2e/support/session";
import { SeededRandom } from "../corpus/random";
import { SENTENCES, TOPICS } from "../corpus/vocabulary";

const session = startAppSession();
const RUNS = 7;

/** A newsletter of about `bytes`: tables, styled cells, links and (held-back) remote images. */
function newsletter(bytes: number): string {
  const random = new SeededRandom(7);
  const pick = <T>(items: readonly T[]) => random.pick(items);
  const parts = [
    "<style>td{font-family:Arial} .cta{background:#0a84ff;color:#fff}</style><table width='100%'>",
  ];
  let size = parts[0]?.length ?? 0;
  for (let row = 0; size < bytes; row++) {
    const cell = `<tr><td style="padding:12px;background-color:#f7f7f7"><h2>${pick(TOPICS)}</h2><p>${pick(SENTENCES)} ${pick(SENTENCES)}</p>
      <img src="https://cdn.example/img/${row}.png" width="120" height="80" alt=""><a class="cta" href="https://shop.example/${row}">Shop now</a></td></tr>`;
    parts.push(cell);
    size += cell.length;
  }
  parts.push("</table>");
  return parts.join("");
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? 0;

it("open to first paint of a message body", async () => {
  const { page } = session.app;
  await loadMessageBodyBundle(page, await buildMessageBodyBundle());
  for (const [name, bytes] of [
    ["200 KB", 200_000],
    ["2 MB", 2_000_000],
  ] as const) {
    const html = newsletter(bytes);
    const times = await page.evaluate(
      async (body, runs) => {
        const api = (window as unknown as { __cvBody: Record<string, (...args: unknown[]) => unknown> })
          .__cvBody as unknown as {
          resolverPass(h: string): string;
          sanitizeHtml(h: string, o: object): { html: string };
          wrapInPaperCard(h: string, w: number, o: object): string;
          driveEmailIframe(f: HTMLIFrameElement, t: string, h: (px: number) => void, o: object): () => void;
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
        const ours: number[] = [];
        const bare: number[] = [];
        for (let run = 0; run < runs; run++) {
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
          ours.push(performance.now() - start);
          const plain = frameFor();
          const bareStart = performance.now();
          await new Promise<void>((done) => {
            plain.addEventListener("load", () => done(), { once: true });
            plain.srcdoc = body;
          });
          bare.push(performance.now() - bareStart);
        }
        document.getElementById("cv-bench")?.remove();
        return { ours, bare };
      },
      html,
      RUNS,
    );
    const openToPaintMs = median(times.ours);
    const bareSrcdocMs = median(times.bare);
    console.log(
      JSON.stringify({
        name: `message body ${name}`,
        bytes: html.length,
        openToPaintMs: Math.round(openToPaintMs),
        bareSrcdocMs: Math.round(bareSrcdocMs),
        ratio: Number((openToPaintMs / bareSrcdocMs).toFixed(2)),
      }),
    );
  }
});
