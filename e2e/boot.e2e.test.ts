import { join, resolve } from "node:path";

import { describe, expect, it } from "vitest";

import { artifactsDir } from "./support/app";
import { launchPlainChromium } from "./support/chromium";
import { readRuntimeLog, waitForRuntimeLog } from "./support/runtimeLog";
import { serveFolder } from "./support/staticServer";
import { startAppSession } from "./support/session";

const distDir = resolve(import.meta.dirname, "../apps/windows/dist");

const session = startAppSession();

/** The page's lines of the runtime log that tell the start-up story. */
function startupLines(log: string): string[] {
  return log
    .split("\n")
    .filter((line) => /^\[js:info\] (\[boot\]|runtime log initialized|\[platform\.capabilities\])/.test(line))
    .map((line) => line.replace(/^(\[js:info\] \[platform\.capabilities\] \S+ \S+).*/, "$1 …"));
}

/** The first screen (loading, then onboarding on an empty data folder) beside the caption buttons' glyphs. */
const loadingScreenShown = () => {
  const text = document.getElementById("root")?.textContent?.replace(/[\uE000-\uF8FF]/g, "") ?? "";
  return text === "Loading…" || text.includes("Welcome to your");
};

describe("start-up in the real application", () => {
  it("writes the numbered start-up markers and the capability report to the runtime log", async () => {
    await session.app.page.waitForFunction(loadingScreenShown);
    const log = await waitForRuntimeLog(session.dataRoot, "[boot] 8. rendering");
    expect(startupLines(log)).toEqual([
      "[js:info] [boot] 1. main module evaluated (static imports ok)",
      "[js:info] [boot] 2. main() entered",
      "[js:info] [boot] 3. importing registerPlatformServices",
      "[js:info] runtime log initialized",
      "[js:info] [platform.capabilities] platform=windows shell=desktop …",
      "[js:info] [boot] 4. registerPlatformServices done",
      "[js:info] [boot] 5. sentry armed",
      "[js:info] [boot] 6. importing App",
      "[js:info] [boot] 7. App imported",
      "[js:info] [boot] 8. rendering",
    ]);
    expect(log).toContain(
      '[platform.capabilities] platform=windows shell=desktop notes="desktop shell with Windows native service overrides" ' +
        "nativeTcpTransport=full (native TCP transport for IMAP) ",
    );
    expect(log).toContain(" commandPalette=full dragAndDrop=full multiPaneInbox=full\n");
  });

  it("shows the failure panel when the registration module fails", async () => {
    // A console that cannot be changed makes console forwarding throw while
    // the registration module loads: a real failure, with nothing in the
    // shipped page to switch it on.
    const { identifier } = await session.app.page.evaluateOnNewDocument(() => Object.freeze(console));
    try {
      await session.app.page.reload();
      await session.app.page.waitForSelector("#corvanta-startup-failure", { timeout: 20_000 });
      const panel = await session.app.page.$eval(
        "#corvanta-startup-failure",
        (element) => element.textContent ?? "",
      );
      expect(panel).toContain("Corvanta could not start.");
      expect(panel).toContain("Something failed before the app could draw anything.");
      expect(panel).toMatch(/TypeError: Cannot assign to read only property 'log'/);
      expect(await session.app.page.$eval("#root", (root) => root.childElementCount)).toBe(0);
      await session.app.page.screenshot({ path: join(artifactsDir, "startup-failure.png") });
      const log = await waitForRuntimeLog(session.dataRoot, "FAILED: ");
      expect(log).toMatch(/\[boot\] 4\. FAILED: Cannot assign to read only property 'log'/);
    } finally {
      await session.app.page.removeScriptToEvaluateOnNewDocument(identifier);
    }
    await session.app.page.reload();
    await session.app.page.waitForFunction(loadingScreenShown);
    expect(readRuntimeLog(session.dataRoot).match(/\[boot\] 1\. /g)).toHaveLength(3);
  });
});

describe("the built page in a plain browser", () => {
  it("shows Unsupported Windows environment and asks nothing of a host", async () => {
    const server = await serveFolder(distDir);
    const browser = await launchPlainChromium();
    try {
      const page = await browser.newPage();
      const consoleLines: string[] = [];
      page.on("console", (message) => consoleLines.push(message.text()));
      await page.goto(`${server.url}/index.html`, { waitUntil: "load" });
      await page.waitForFunction(() =>
        document.body.textContent?.includes("Unsupported Windows environment"),
      );
      const text = await page.$eval("#root", (root) => root.textContent ?? "");
      expect(text).toMatch(/^Unsupported Windows environment.*must run inside the Corvanta desktop app/);
      expect(await page.$("#corvanta-startup-failure")).toBeNull();
      await page.screenshot({ path: join(artifactsDir, "plain-browser.png") });
      // Only the page's own files were fetched; with no host, markers stay in the console.
      expect(
        server.requests.every(
          (path) =>
            path === "/index.html" || path === "/favicon.ico" || /^\/(assets\/|bootGuard\.js)/.test(path),
        ),
      ).toBe(true);
      expect(consoleLines).toContain("[boot] 8. rendering");
    } finally {
      await browser.close();
      await server.close();
    }
  });
});
