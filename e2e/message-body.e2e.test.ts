import { join } from "node:path";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { HOSTILE_BODIES } from "../packages/ui/src/html/fixtures/hostileBodies";
import { artifactsDir } from "./support/app";
import { type CountingSink, startCountingSink } from "./support/countingSink";
import { buildMessageBodyBundle, loadMessageBodyBundle } from "./support/messageBodyBundle";
import { startAppSession } from "./support/session";

const session = startAppSession();

let bundle = "";
let sink: CountingSink;

beforeAll(async () => {
  bundle = await buildMessageBodyBundle();
  sink = await startCountingSink();
});
afterAll(async () => {
  await sink?.close();
});

const loadBundle = (page: Page) => loadMessageBodyBundle(page, bundle);

/** A newsletter that asks for remote content in every way a body can. */
const newsletter = (origin: string) => `
<link rel="stylesheet" href="${origin}/link.css"><link rel="preload" as="image" href="${origin}/preload.png">
<style>@import url("${origin}/import.css"); @font-face { font-family: Remote; src: url("${origin}/font.woff2"); }
  .hero { background: url("${origin}/class-bg.png"); font-family: Remote; }</style>
<table background="${origin}/table-bg.png" width="100%"><tr><td style="background-image: url('${origin}/td-bg.png')">
<h1 class="hero">Winter sale</h1>
<img src="${origin}/src.png" width="40" height="40" alt="logo">
<img srcset="${origin}/srcset.png 2x" alt="retina">
<picture><source srcset="${origin}/picture.webp" type="image/webp"><img src="${origin}/picture.png" alt="picture"></picture>
<video poster="${origin}/poster.png" src="${origin}/video.mp4"></video><audio src="${origin}/audio.mp3" autoplay></audio>
<object data="${origin}/object.swf"></object><embed src="${origin}/embed.swf">
<input type="image" src="${origin}/input.png">
<p>Everything above is held back until you ask for it. <a href="https://shop.example/deals">See the deals</a></p>
<p><a href="#top">Back to top</a> · <a href="https://bank.example/">https://paypal.com/signin</a></p>
</td></tr></table>`;

/** Mounts a frame as the message body does and drives it; `sanitise` false hands the raw body to the frame. */
async function mountBody(
  page: Page,
  html: string,
  options: { blocked: boolean; sanitise: boolean; dark?: boolean },
) {
  await page.evaluate(
    (body, opts) => {
      const api = (window as unknown as { __cvBody: Record<string, (...args: never[]) => unknown> })
        .__cvBody as never as {
        resolverPass(html: string): string;
        sanitizeHtml(html: string, o: object): { html: string };
        wrapInPaperCard(html: string, width: number, o: object): string;
        driveEmailIframe(
          frame: HTMLIFrameElement,
          text: string,
          onHeight: (px: number) => void,
          o: object,
        ): () => void;
        BODY_FRAME_SANDBOX: string;
      };
      const state = window as unknown as {
        __cvRelease?: () => void;
        __cvHeights: number[];
        __cvClicks: { href: string; visibleText: string }[];
      };
      state.__cvRelease?.();
      document.getElementById("cv-body-host")?.remove();
      state.__cvHeights = [];
      state.__cvClicks = [];
      const host = document.createElement("div");
      host.id = "cv-body-host";
      host.style.cssText =
        "position:fixed;left:0;top:0;width:700px;z-index:99999;background:#888;padding:8px";
      const frame = document.createElement("iframe");
      frame.title = "email-body";
      frame.src = "about:blank";
      frame.setAttribute("sandbox", api.BODY_FRAME_SANDBOX);
      frame.style.cssText = "width:100%;height:400px;border:none;display:block";
      host.append(frame);
      document.body.append(host);
      const clean = opts.sanitise
        ? api.sanitizeHtml(api.resolverPass(body), {
            blockRemoteContent: true,
            allowRemoteOverride: !opts.blocked,
          }).html
        : body;
      const text = api.wrapInPaperCard(clean, 684, {
        blockRemoteImages: opts.blocked,
        darkMode: opts.dark ?? false,
      });
      state.__cvRelease = api.driveEmailIframe(
        frame,
        text,
        (px) => {
          state.__cvHeights.push(px);
          frame.style.height = `${Math.max(80, px)}px`;
        },
        { onLinkClick: (click: { href: string; visibleText: string }) => state.__cvClicks.push(click) },
      );
    },
    html,
    options,
  );
  await page.waitForFunction(() => (window as unknown as { __cvHeights: number[] }).__cvHeights.length > 0);
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
const bodyFrame = async (page: Page) => {
  const handle = await page.$('#cv-body-host iframe[title="email-body"]');
  const frame = await handle?.contentFrame();
  if (!frame) throw new Error("no body frame");
  return frame;
};
const shot = async (page: Page, name: string) => {
  const host = await page.$("#cv-body-host");
  await host?.screenshot({ path: join(artifactsDir, `message-body-${name}.png`) });
};

describe("message bodies in the real web engine", () => {
  it("cleans every hostile fixture as this engine's parser reads it", async () => {
    const { page } = session.app;
    await loadBundle(page);
    const results = await page.evaluate(
      (bodies) => {
        const api = (
          window as unknown as {
            __cvBody: {
              resolverPass(h: string): string;
              sanitizeHtml(h: string, o: object): { html: string };
              unsafeParts(d: Document): string[];
            };
          }
        ).__cvBody;
        return bodies.map((body) => {
          const out = api.sanitizeHtml(api.resolverPass(body.html), {
            blockRemoteContent: true,
            allowRemoteOverride: body.allowRemote ?? false,
          }).html;
          const doc = new DOMParser().parseFromString(`<!doctype html><body>${out}`, "text/html");
          return { name: body.name, out, unsafe: api.unsafeParts(doc) };
        });
      },
      HOSTILE_BODIES.map(({ name, html, allowRemote }) => ({ name, html, allowRemote })),
    );
    for (const [index, body] of HOSTILE_BODIES.entries()) {
      const result = results[index];
      expect(result?.unsafe, body.name).toEqual([]);
      for (const pattern of body.absent) expect(result?.out, body.name).not.toMatch(pattern);
      for (const pattern of body.present ?? []) expect(result?.out, body.name).toMatch(pattern);
    }
  });

  it("a blocked newsletter makes no connection, even with the sanitisers bypassed; shown, it loads", async () => {
    const { page } = session.app;
    const origin = `https://127.0.0.1:${sink.port}`;
    await loadBundle(page);

    await mountBody(page, newsletter(origin), { blocked: true, sanitise: false });
    await sleep(2500);
    expect(sink.connections()).toBe(0);

    await mountBody(page, newsletter(origin), { blocked: true, sanitise: true });
    await sleep(2500);
    expect(sink.connections()).toBe(0);
    await shot(page, "blocked");

    await mountBody(page, newsletter(origin), { blocked: false, sanitise: true });
    await page.waitForFunction(() => true);
    for (let waited = 0; waited < 5000 && sink.connections() === 0; waited += 100) await sleep(100);
    expect(sink.connections()).toBeGreaterThan(0);
    await shot(page, "shown");
  });

  it("keeps held-back images to the size the message declares, never a square of their width", async () => {
    const { page } = session.app;
    const origin = `https://127.0.0.1:${sink.port}`;
    await loadBundle(page);
    const banner = `<p>Above</p><img id="banner" src="${origin}/banner.png" width="320" height="120" alt="Banner">
      <img id="wide" src="${origin}/wide.png" width="600" alt="Wide"><img id="bare" src="${origin}/bare.png"><p id="below">Below</p>`;
    await mountBody(page, banner, { blocked: true, sanitise: true });
    const frame = await bodyFrame(page);
    const boxes = await frame.evaluate(() =>
      ["banner", "wide", "bare"].map((id) => {
        const box = document.getElementById(id)?.getBoundingClientRect();
        return [id, Math.round(box?.width ?? -1), Math.round(box?.height ?? -1)];
      }),
    );
    // The wide image fits the 652 px wrapper and keeps its declared width.
    expect(boxes).toEqual([
      ["banner", 320, 120],
      ["wide", 600, 1],
      ["bare", 1, 1],
    ]);
    await shot(page, "held-back-sizes");
  });

  it("the frame has no bridge and runs nothing: a hostile body changes nothing in the page", async () => {
    const { page } = session.app;
    await loadBundle(page);
    await page.evaluate(() => ((window as unknown as { __cvMarker: number }).__cvMarker = 0));
    const hostile = `<img src="data:image/png;base64,AA" onerror="parent.__cvMarker = 1"><script>parent.__cvMarker = 2</script>
      <a id="js" href="javascript:parent.__cvMarker=3">x</a><svg><script>parent.__cvMarker = 4</script></svg>`;
    await mountBody(page, hostile, { blocked: true, sanitise: false });
    const frame = await bodyFrame(page);
    await frame.evaluate(() => document.getElementById("js")?.click()).catch(() => undefined);
    await sleep(300);
    const seen = await page.evaluate(() => {
      const iframe = document.querySelector<HTMLIFrameElement>('#cv-body-host iframe[title="email-body"]');
      const inner = iframe?.contentWindow as (Window & { qt?: unknown }) | null;
      return {
        marker: (window as unknown as { __cvMarker: number }).__cvMarker,
        frameHasQt: inner ? "qt" in inner : null,
        sandbox: iframe?.getAttribute("sandbox"),
        scripts: iframe?.contentDocument?.querySelectorAll("script").length,
      };
    });
    expect(seen).toEqual({
      marker: 0,
      frameHasQt: false,
      sandbox: "allow-same-origin allow-popups allow-popups-to-escape-sandbox",
      scripts: 0,
    });
  });

  it("hands link clicks to the page, keeps '#top' inside the body, and grows when the quote opens", async () => {
    const { page } = session.app;
    await loadBundle(page);
    const reply = `<p>Sounds good, see you then.</p><p><a id="out" href="https://shop.example/deals">Deals</a> <a id="up" href="#top">top</a></p>
      <blockquote type="cite">${"<p>Earlier message line.</p>".repeat(20)}</blockquote>`;
    await mountBody(page, reply, { blocked: true, sanitise: true });
    const frame = await bodyFrame(page);
    await frame.click("#out");
    await frame.click("#up");
    // Still our document: the in-page link loaded nothing into the frame.
    expect(await frame.evaluate(() => document.querySelector(".corvanta-scroll") !== null)).toBe(true);
    const clicks = await page.evaluate(() => (window as unknown as { __cvClicks: unknown[] }).__cvClicks);
    expect(clicks).toEqual([{ href: "https://shop.example/deals", visibleText: "Deals" }]);

    const heightNow = () =>
      page.evaluate(() =>
        Math.max(...(window as unknown as { __cvHeights: number[] }).__cvHeights.slice(-1)),
      );
    expect(
      await frame.$eval("summary.cv-quote-toggle", (s) => [s.textContent, s.getAttribute("aria-label")]),
    ).toEqual(["•••", "Show quoted text"]);
    const closed = await heightNow();
    await shot(page, "quote-closed");
    await frame.click("summary.cv-quote-toggle");
    await page.waitForFunction(
      (before) => ((window as unknown as { __cvHeights: number[] }).__cvHeights.at(-1) ?? 0) > before + 100,
      {},
      closed,
    );
    await shot(page, "quote-open");
  });

  it("measures the document it was given when the same frame is driven again", async () => {
    const { page } = session.app;
    await loadBundle(page);
    const tall = `<p id="first">First body</p>${"<p>A line of the first body.</p>".repeat(120)}`;
    await mountBody(page, tall, { blocked: true, sanitise: true });
    // As "Show this message" does: a new document into the frame that shows the old one.
    const seen = await page.evaluate(async () => {
      const api = (window as unknown as { __cvBody: Record<string, unknown> }).__cvBody as {
        wrapInPaperCard(html: string, width: number, o: object): string;
        driveEmailIframe(f: HTMLIFrameElement, t: string, h: (px: number) => void, o: object): () => void;
      };
      const state = window as unknown as { __cvRelease?: () => void; __cvHeights: number[] };
      const frame = document.querySelector<HTMLIFrameElement>('#cv-body-host iframe[title="email-body"]');
      if (!frame) throw new Error("no body frame");
      const firstHeight = state.__cvHeights[0] ?? 0;
      state.__cvRelease?.();
      const text = api.wrapInPaperCard('<p id="second">Second body</p>', 684, {
        blockRemoteImages: true,
        darkMode: false,
      });
      const reports = await new Promise<{ px: number; second: boolean }[]>((done) => {
        const got: { px: number; second: boolean }[] = [];
        state.__cvRelease = api.driveEmailIframe(
          frame,
          text,
          (px) => {
            got.push({ px, second: frame.contentDocument?.getElementById("second") !== null });
            done(got);
          },
          {},
        );
      });
      return { firstHeight, reports };
    });
    expect(seen.reports[0]?.second).toBe(true);
    expect(seen.reports[0]?.px ?? Infinity).toBeLessThan(seen.firstHeight / 4);
  });

  it("renders dark and rescues unreadable text", async () => {
    const { page } = session.app;
    await loadBundle(page);
    await mountBody(
      page,
      '<div style="background:#ffffff;padding:12px"><p id="dim" style="color:#111">Dark text on white, remapped.</p></div><p style="color:#1a1a1a">Plain text</p>',
      { blocked: true, sanitise: true, dark: true },
    );
    const frame = await bodyFrame(page);
    const colours = await frame.$eval("#dim", (p) => [
      getComputedStyle(p).color,
      getComputedStyle(p.parentElement as Element).backgroundColor,
    ]);
    expect(colours).toEqual(["rgb(224, 224, 224)", "rgb(31, 31, 31)"]);
    await shot(page, "dark");
  });
});
