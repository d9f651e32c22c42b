import { rmSync } from "node:fs";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

import { artifactsDir, newDataRoot, requestWindowClose, type RunningApp } from "./support/app";
import { launchAppOnBus, startDBusSession, type DBusSession } from "./support/dbusSession";
import { startSecretService, type SecretServiceSession } from "./support/secretService";
import { readRuntimeLog, waitForRuntimeLog } from "./support/runtimeLog";
import { startStatusNotifierHost, type StatusNotifierHost } from "./support/statusNotifierHost";
import { startWindowManager, type WindowManager } from "./support/windowManager";
import { startXvfb, type Display } from "./support/xvfb";

const DRAINS_IN_ORDER = ["vault-flush", "engine-stop", "contact-lookup-dispose", "db-close"].flatMap(
  (label, i) => [
    `[shutdown] drain ${i + 1}/4 "${label}" start`,
    `[shutdown] drain ${i + 1}/4 "${label}" done`,
  ],
);

/** The barrier's lines of a runtime log, without their times. */
const drainLines = (log: string) =>
  log
    .split("\n")
    .filter((line) => line.includes("[shutdown] drain"))
    .map((line) => line.slice(line.indexOf("[shutdown]")));

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

let display: Display;
let bus: DBusSession;
let windowManager: WindowManager;
let tray: StatusNotifierHost;
let keyring: SecretServiceSession;
let dataRoot: string;
let app: RunningApp;

async function mainTrayItem(): Promise<string> {
  const deadline = Date.now() + 20_000;
  for (;;) {
    const items = await tray.items().catch(() => []);
    const main = items.find((item) => item.tooltip !== "Corvanta Calendar");
    if (items.length === 2 && main) return main.item;
    if (Date.now() > deadline) throw new Error(`no tray items\n${app.log()}`);
    await sleep(100);
  }
}

beforeAll(async () => {
  display = await startXvfb();
  bus = await startDBusSession();
  windowManager = await startWindowManager(display.name);
  tray = await startStatusNotifierHost(bus.address);
  // The mail store's key lives in the credential store: without one the start stops at the store.
  keyring = await startSecretService(bus);
  dataRoot = newDataRoot();
  app = await launchAppOnBus(display.name, dataRoot, bus);
});

afterAll(async () => {
  await app?.stop();
  await tray?.stop();
  await windowManager?.stop();
  await keyring?.stop();
  await bus?.stop();
  await display?.stop();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

describe("the page's services across hiding and quitting", () => {
  it("keeps its timers while hidden to the tray, and drains in order before the tray's Quit exits", async () => {
    const mainTray = await mainTrayItem();
    await app.page.waitForFunction(() => document.readyState === "complete");
    await waitForRuntimeLog(dataRoot, "bootstrap finished: no-accounts");
    await app.page.screenshot({ path: join(artifactsDir, "startup-services-running.png") });

    await app.page.evaluate(() => {
      const counter = window as unknown as { ticks: number };
      counter.ticks = 0;
      setInterval(() => (counter.ticks += 1), 50);
    });
    await requestWindowClose(display.name, "Corvanta");
    const hidden = Date.now();
    await app.page.waitForFunction(() => document.visibilityState === "hidden", { timeout: 10_000 });
    const before = (await app.page.evaluate(() => (window as unknown as { ticks: number }).ticks)) as number;
    await sleep(2_000);
    const after = (await app.page.evaluate(() => (window as unknown as { ticks: number }).ticks)) as number;
    // A throttled hidden page wakes about once a second: 2 or 3 ticks here instead of ~40.
    expect(after - before).toBeGreaterThan(20);
    expect(Date.now() - hidden).toBeGreaterThan(2_000);

    const exited = new Promise<number | null>((done) => app.process.once("exit", (code) => done(code)));
    const quitAt = Date.now();
    await tray.click(mainTray, "Quit");
    expect(await exited).toBe(0);
    expect(Date.now() - quitAt).toBeLessThan(2_500);

    expect(drainLines(readRuntimeLog(dataRoot))).toEqual(DRAINS_IN_ORDER);
    await waitForRuntimeLog(dataRoot, '"db-close" done', 1_000);
  });

  it("drains in order before exiting when the desktop session ends (SIGTERM at logout)", async () => {
    const earlier = readRuntimeLog(dataRoot).length;
    app = await launchAppOnBus(display.name, dataRoot, bus);
    await vi.waitFor(
      () => expect(readRuntimeLog(dataRoot).slice(earlier)).toContain("bootstrap finished: no-accounts"),
      { timeout: 20_000, interval: 100 },
    );

    const exited = new Promise<number | null>((done) => app.process.once("exit", (code) => done(code)));
    const signalledAt = Date.now();
    app.process.kill("SIGTERM");
    expect(await exited).toBe(0);
    expect(Date.now() - signalledAt).toBeLessThan(2_500);

    const log = readRuntimeLog(dataRoot).slice(earlier);
    expect(log).toContain("[session] the desktop session is ending; quitting");
    expect(drainLines(log)).toEqual(DRAINS_IN_ORDER);
  });
});
