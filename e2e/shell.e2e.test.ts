import { join } from "node:path";

import { describe, expect, it } from "vitest";

import { artifactsDir, hostBridgeModulePath, invokeScript } from "./support/app";
import { startAppSession } from "./support/session";

const session = startAppSession();

/** Calls a command through the page's own bridge facade, settled either way. */
async function invokeInPage(command: string, args: unknown): Promise<{ ok?: unknown; err?: unknown }> {
  return session.app.page.evaluate(invokeScript(hostBridgeModulePath(), command, args)) as Promise<{
    ok?: unknown;
    err?: unknown;
  }>;
}

describe("the main window", () => {
  it("shows the page served from the embedded assets", async () => {
    const { page } = session.app;
    expect(page.url()).toBe("app://localhost/index.html");
    expect(await page.title()).toBe("Corvanta");
    await page.waitForFunction(() =>
      /Loading…|Welcome to your/.test(document.getElementById("root")?.textContent ?? ""),
    );
    const size = await page.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }));
    expect(size).toEqual({ width: 1280, height: 840 });
    await page.screenshot({ path: join(artifactsDir, "main-window.png") });
  });

  it("loads the page's own fonts from the embedded assets", async () => {
    const loaded = await session.app.page.evaluate(async () => {
      const faces = await Promise.all(
        [
          "300 16px Archivo",
          "700 16px BricolageGrotesque",
          "italic 16px InstrumentSerif",
          "16px Caveat",
          "600 16px Fraunces",
        ].map(async (font) => (await document.fonts.load(font)).length),
      );
      return faces;
    });
    expect(loaded).toEqual([1, 1, 1, 1, 1]);
  });

  it("serves unknown routes with the main page and the popover page by its short name", async () => {
    const answers = await session.app.page.evaluate(async () => {
      const read = async (path: string) => {
        const frame = document.createElement("iframe");
        frame.src = path;
        const loaded = new Promise((done) => frame.addEventListener("load", done));
        document.body.appendChild(frame);
        await loaded;
        const title = frame.contentDocument?.title;
        frame.remove();
        return title;
      };
      return { route: await read("/settings/accounts"), menubar: await read("/menubar") };
    });
    expect(answers).toEqual({ route: "Corvanta", menubar: "Corvanta Calendar" });
  });
});

describe("the command bridge", () => {
  it("round-trips a command and its argument errors", async () => {
    expect(await invokeInPage("cancel_notification", { emailId: "m-1" })).toEqual({ ok: null });
    expect(await invokeInPage("cancel_notification", {})).toEqual({
      err: "invalid args `emailId` for command `cancel_notification`: command cancel_notification missing required key emailId",
    });
  });

  it("answers bad input with an error and keeps serving", async () => {
    expect(await invokeInPage("no_such_command", {})).toEqual({ err: "Command no_such_command not found" });
    expect(await invokeInPage("cancel_notification", { emailId: 42 })).toEqual({
      err: "invalid args `emailId` for command `cancel_notification`: invalid type: integer `42`, expected a string",
    });
    expect(await invokeInPage("cancel_notification", { emailId: "still-here" })).toEqual({ ok: null });
  });

  it("is not reachable from frames inside the page", async () => {
    const inFrame = await session.app.page.evaluate(async () => {
      const frame = document.createElement("iframe");
      frame.srcdoc = "<p>mail body</p>";
      const loaded = new Promise((done) => frame.addEventListener("load", done));
      document.body.appendChild(frame);
      await loaded;
      const scope = frame.contentWindow as unknown as {
        qt?: { webChannelTransport?: unknown };
        QWebChannel?: unknown;
      };
      const seen = { transport: typeof scope.qt?.webChannelTransport, channel: typeof scope.QWebChannel };
      frame.remove();
      return seen;
    });
    expect(inFrame).toEqual({ transport: "undefined", channel: "undefined" });
  });

  it("keeps the main window on the application's own pages", async () => {
    await session.app.page.evaluate(() => {
      window.location.href = "https://example.invalid/";
    });
    await new Promise((done) => setTimeout(done, 500));
    expect(session.app.page.url()).toBe("app://localhost/index.html");
    expect(await invokeInPage("cancel_notification", { emailId: "after" })).toEqual({ ok: null });
  });
});

describe("the web profile", () => {
  it("keeps local storage across restarts", async () => {
    await session.app.page.evaluate(() => localStorage.setItem("corvanta.e2e", "kept"));
    expect(await session.app.quit()).toBe(0);
    await session.relaunch();
    expect(await session.app.page.evaluate(() => localStorage.getItem("corvanta.e2e"))).toBe("kept");
  });
});
