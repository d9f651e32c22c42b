// The compose editor frame in the running application's page and engine,
// driven through the page's real editor code: what a person types while the
// editor's scripts still load is kept, and a frame loaded ahead opens drafts
// that share nothing.
import { join } from "node:path";

import type { Frame, Page } from "puppeteer-core";
import { afterEach, beforeAll, describe, expect, it } from "vitest";

import { buildPageBundle } from "./support/messageBodyBundle";
import { startAppSession } from "./support/session";

const session = startAppSession();
const TITLE = "compose-editor-under-test";

interface Channel {
  flush(): Promise<void>;
  load(html: string): void;
  dispose(): void;
}
interface TestGlobals {
  __cvEditor: {
    createEditorChannel(options: object): Channel;
    renderComposeEditorDocument(input: object): string;
    COMPOSE_EDITOR_COLORS: { light: object };
    EDITOR_FRAME_SANDBOX: string;
  };
  __cvTest: {
    channel: Channel;
    frame: HTMLIFrameElement;
    readies: number;
    bodies: string[];
    sending?: Promise<string>;
  };
}

/** Attaches an editor frame as the composer does; the page records its "ready"s and reported bodies. */
async function attachEditor(page: Page, initialHtml: string, parked = false): Promise<Frame> {
  await page.evaluate(
    (html, parkedFrame, title) => {
      const globals = window as unknown as TestGlobals;
      const api = globals.__cvEditor;
      const frame = document.createElement("iframe");
      frame.title = title;
      frame.setAttribute("sandbox", api.EDITOR_FRAME_SANDBOX);
      frame.style.cssText = "position:fixed;left:0;top:0;width:600px;height:300px;border:none;z-index:99999";
      const state = { frame, readies: 0, bodies: [] as string[] } as TestGlobals["__cvTest"];
      state.channel = api.createEditorChannel({
        host: window,
        frame: () => frame.contentWindow,
        handlers: () => ({
          onReady: () => (state.readies += 1),
          onChange: (body: string) => state.bodies.push(body),
        }),
      });
      globals.__cvTest = state;
      frame.srcdoc = api.renderComposeEditorDocument({
        initialHtml: html,
        parked: parkedFrame,
        ...api.COMPOSE_EDITOR_COLORS.light,
      });
      document.body.append(frame);
    },
    initialHtml,
    parked,
    TITLE,
  );
  const element = await page.waitForSelector(`iframe[title="${TITLE}"]`);
  const frame = await element?.contentFrame();
  if (!frame) throw new Error("no editor frame");
  return frame;
}

const readies = (page: Page) => page.evaluate(() => (window as unknown as TestGlobals).__cvTest.readies);

async function waitForReadies(page: Page, count: number) {
  await page.waitForFunction(
    (wanted) => (window as unknown as TestGlobals).__cvTest.readies >= wanted,
    { timeout: 30_000 },
    count,
  );
}

/** The body the page holds after a flush: what send and save would read. */
const flushedBody = (page: Page) =>
  page.evaluate(async () => {
    const test = (window as unknown as TestGlobals).__cvTest;
    await test.channel.flush();
    return test.bodies.at(-1) ?? "";
  });

const editorText = (frame: Frame) => frame.evaluate(() => document.getElementById("editor")?.innerText ?? "");

beforeAll(async () => {
  const bundle = await buildPageBundle(
    join(import.meta.dirname, "support/composeEditorEntry.ts"),
    "__cvEditor",
  );
  await session.app.page.evaluate(`${bundle}; window.__cvEditor = __cvEditor; undefined`);
});

afterEach(async () => {
  const { page } = session.app;
  await page.evaluate(() => {
    const test = (window as unknown as Partial<TestGlobals>).__cvTest;
    test?.channel.dispose();
    test?.frame.remove();
  });
});

describe("the compose editor frame", () => {
  it("keeps what is typed while its scripts still load, and send reads it", async () => {
    const { page } = session.app;
    // The editor library held back on its way, as on a slow machine.
    const cdp = await page.createCDPSession();
    let release = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    cdp.on("Fetch.requestPaused", (event: { requestId: string }) => {
      void held.then(() => cdp.send("Fetch.continueRequest", { requestId: event.requestId }));
    });
    await cdp.send("Fetch.enable", { patterns: [{ urlPattern: "*compose-editor/library.js*" }] });
    try {
      const frame = await attachEditor(page, "<p>Dear team,</p>");
      await frame.waitForSelector("#editor");
      await frame.focus("#editor");
      await frame.evaluate(() => {
        const selection = document.getSelection();
        selection?.selectAllChildren(document.getElementById("editor") as HTMLElement);
        selection?.collapseToEnd();
      });
      await page.keyboard.type(" at nine");
      // Send is pressed before the editor said "ready": it waits for the editor's first body.
      await page.evaluate(() => {
        const test = (window as unknown as TestGlobals).__cvTest;
        test.sending = test.channel.flush().then(() => test.bodies.at(-1) ?? "");
      });
      expect(await readies(page)).toBe(0);
      release();
      await waitForReadies(page, 1);
      expect(await page.evaluate(() => (window as unknown as TestGlobals).__cvTest.sending)).toContain(
        "Dear team, at nine",
      );
      // Typing goes on where it was.
      await page.keyboard.type(" sharp");
      expect(await editorText(frame)).toContain("Dear team, at nine sharp");
    } finally {
      release();
      await cdp.send("Fetch.disable");
      await cdp.detach();
    }
  });

  it("opens each draft in the frame loaded ahead, with nothing of the draft before, not even in undo", async () => {
    const { page } = session.app;
    const frame = await attachEditor(page, "", true);
    await waitForReadies(page, 1);
    // Parked: nothing can be typed until a draft opens.
    expect(await frame.evaluate(() => document.getElementById("editor")?.isContentEditable)).toBe(false);
    await frame.evaluate(() => ((window as unknown as { loadedAhead: boolean }).loadedAhead = true));

    await page.evaluate(() => (window as unknown as TestGlobals).__cvTest.channel.load("<p>First</p>"));
    await waitForReadies(page, 2);
    await frame.focus("#editor");
    await page.keyboard.press("End");
    await page.keyboard.type(" draft words");
    expect(await flushedBody(page)).toContain("First draft words");

    await page.evaluate(() => (window as unknown as TestGlobals).__cvTest.channel.load("<p>Second</p>"));
    await waitForReadies(page, 3);
    expect(await frame.evaluate(() => (window as unknown as { loadedAhead?: boolean }).loadedAhead)).toBe(
      true,
    );
    expect(await editorText(frame)).not.toContain("draft words");
    await frame.focus("#editor");
    for (let press = 0; press < 3; press++) {
      await page.keyboard.down("Control");
      await page.keyboard.press("z");
      await page.keyboard.up("Control");
    }
    await page.keyboard.press("End");
    await page.keyboard.type(" only");
    const second = await flushedBody(page);
    expect(second).toContain("Second only");
    expect(second).not.toMatch(/First|draft words/);
  });
});
