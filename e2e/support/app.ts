import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

import puppeteer, { type Browser, type Page } from "puppeteer-core";

const repoRoot = resolve(import.meta.dirname, "../..");
export const artifactsDir = join(repoRoot, "e2e/artifacts");

export function appPath(): string {
  const path = process.env.CORVANTA_APP ?? join(repoRoot, "build/host/corvanta");
  if (!existsSync(path)) throw new Error(`application not found at ${path}: build it first`);
  return path;
}

/** The built page's bridge entry, as the page itself loads it. */
export function hostBridgeModulePath(): string {
  const manifestPath = join(repoRoot, "apps/windows/dist/.vite/manifest.json");
  const manifest = JSON.parse(readFileSync(manifestPath, "utf8")) as Record<
    string,
    { name?: string; file: string }
  >;
  const entry = Object.values(manifest).find((chunk) => chunk.name === "host-bridge");
  if (!entry) throw new Error(`no host-bridge entry in ${manifestPath}`);
  return `/${entry.file}`;
}

function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => (typeof address === "object" && address ? resolvePort(address.port) : reject()));
    });
  });
}

/**
 * Page script that calls `command` through the page's bridge module and
 * settles as {ok} or {err}. A script text, so the test runner's own module
 * transform leaves its dynamic import alone.
 */
export function invokeScript(modulePath: string, command: string, args: unknown): string {
  return `(async () => {
    const bridge = await import(${JSON.stringify(modulePath)});
    try {
      return { ok: await bridge.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)}) };
    } catch (error) {
      return { err: error };
    }
  })()`;
}

export interface RunningApp {
  process: ChildProcess;
  browser: Browser;
  /** The main window's page. */
  page: Page;
  log(): string;
  /** Ends the application and waits for it. */
  stop(): Promise<void>;
  /** Quits the way the user does (the quit command) and waits for the exit code. */
  quit(): Promise<number | null>;
}

/** Where ctest's build puts the close-request tool; CORVANTA_X11_CLOSE overrides it. */
function closeToolPath(): string {
  return process.env.CORVANTA_X11_CLOSE ?? join(repoRoot, "build/host/tests/x11-close-window");
}

/** The environment of an application whose files all live under `dataRoot`. */
export function appEnv(display: string, dataRoot: string): NodeJS.ProcessEnv {
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    LOCALAPPDATA: dataRoot,
    XDG_DATA_HOME: join(dataRoot, "xdg-data"),
    XDG_CONFIG_HOME: join(dataRoot, "xdg-config"),
    QTWEBENGINE_CHROMIUM_FLAGS: "--disable-gpu",
  };
  // The web engine's sandbox cannot run as root; the shipped default keeps it.
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = "1";
  return env;
}

/** Runs the application to its end (a hand-over, a purge) and gives its exit code and output. */
export function runToExit(
  display: string,
  dataRoot: string,
  args: string[],
  timeoutMs = 30_000,
): Promise<{ code: number | null; output: string }> {
  return new Promise((done, fail) => {
    const child = spawn(appPath(), args, {
      env: appEnv(display, dataRoot),
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (chunk: Buffer) => (output += chunk.toString()));
    child.stderr.on("data", (chunk: Buffer) => (output += chunk.toString()));
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      fail(new Error(`corvanta ${args.join(" ")} did not end within ${timeoutMs} ms\n${output}`));
    }, timeoutMs);
    child.on("exit", (code) => {
      clearTimeout(timer);
      done({ code, output });
    });
  });
}

/** Asks the window titled `title` to close, as the window manager's close button does. */
export function requestWindowClose(display: string, title: string): Promise<void> {
  return new Promise((done, fail) => {
    const child = spawn(closeToolPath(), [title], { env: { ...process.env, DISPLAY: display } });
    let output = "";
    child.stderr.on("data", (chunk: Buffer) => (output += chunk.toString()));
    child.on("error", fail);
    child.on("exit", (code) => (code === 0 ? done() : fail(new Error(`close request failed: ${output}`))));
  });
}

export function newDataRoot(): string {
  mkdirSync(artifactsDir, { recursive: true });
  return mkdtempSync(join(tmpdir(), "corvanta-e2e-"));
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/**
 * Starts the real application on `display` with its data under `dataRoot`,
 * attaches to its web engine and waits for the main page. Any failure carries
 * the application's own output.
 */
export async function launchApp(
  display: string,
  dataRoot: string,
  args: string[] = [],
  extraEnv: NodeJS.ProcessEnv = {},
): Promise<RunningApp> {
  const port = await freePort();
  const env = {
    ...appEnv(display, dataRoot),
    ...extraEnv,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  };
  const child = spawn(appPath(), args, { env, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout?.on("data", (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on("data", (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<number | null>((done) => child.on("exit", (code) => done(code)));
  const fail = (why: string) => new Error(`${why}\n--- application log ---\n${output}`);

  let browser: Browser | undefined;
  for (let attempt = 0; attempt < 100 && !browser; attempt++) {
    if (child.exitCode !== null) throw fail(`the application exited with code ${child.exitCode}`);
    try {
      browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
    } catch {
      await sleep(200);
    }
  }
  if (!browser) {
    child.kill("SIGKILL");
    throw fail("could not attach to the application's web engine");
  }
  let page: Page | undefined;
  for (let attempt = 0; attempt < 100 && !page; attempt++) {
    page = (await browser.pages()).find((candidate) => candidate.url().endsWith("/index.html"));
    if (!page) await sleep(100);
  }
  if (!page) throw fail("the main window's page did not appear");
  // Polled on a timer: a page started hidden (at login) draws no frames, so a poll on animation
  // frames would never look again.
  await page.waitForFunction(() => document.readyState === "complete", { polling: 100 });

  const attached = browser;
  const mainPage = page;
  return {
    process: child,
    browser: attached,
    page,
    log: () => output,
    async quit() {
      await mainPage
        .evaluate(invokeScript(hostBridgeModulePath(), "menubar_quit", {}))
        .catch(() => undefined);
      await attached.disconnect().catch(() => undefined);
      const timer = setTimeout(() => child.kill("SIGKILL"), 15_000);
      const code = await exited;
      clearTimeout(timer);
      return code;
    },
    async stop() {
      await attached.disconnect().catch(() => undefined);
      if (child.exitCode === null) {
        child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), 10_000);
        await exited;
        clearTimeout(timer);
      }
    },
  };
}
