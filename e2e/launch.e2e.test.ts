import { existsSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";

import {
  hostBridgeModulePath,
  invokeScript,
  launchApp,
  newDataRoot,
  requestWindowClose,
  runToExit,
  type RunningApp,
} from "./support/app";
import { startSecretService, type SecretServiceSession } from "./support/secretService";
import { startXvfb, type Display } from "./support/xvfb";

const EVENTS = ["dbus-open-url", "deep-link-open-url", "tray-compose", "open-event", "window-hidden-to-tray"];

let display: Display;
const running: RunningApp[] = [];
const roots: string[] = [];

async function start(args: string[] = []): Promise<{ app: RunningApp; dataRoot: string }> {
  const dataRoot = newDataRoot();
  roots.push(dataRoot);
  const app = await launchApp(display.name, dataRoot, args);
  running.push(app);
  // Records every host event the page receives, through the page's own facade.
  await app.page.evaluate(`(async () => {
    const bridge = await import(${JSON.stringify(hostBridgeModulePath())});
    window.__seen = [];
    for (const name of ${JSON.stringify(EVENTS)}) bridge.listen(name, (payload) => window.__seen.push([name, payload]));
  })()`);
  return { app, dataRoot };
}

async function seen(app: RunningApp, count: number): Promise<Array<[string, unknown]>> {
  await app.page.waitForFunction(`window.__seen.length >= ${count}`, { timeout: 15_000 });
  return (await app.page.evaluate("window.__seen")) as Array<[string, unknown]>;
}

const visibility = (app: RunningApp) => app.page.evaluate(() => document.visibilityState);

let secrets: SecretServiceSession | undefined;
const outerBus = process.env.DBUS_SESSION_BUS_ADDRESS;

beforeAll(async () => {
  // Every instance of this file, first and second launches alike, shares one session bus with a
  // Secret Service on it, as on a logged-in desktop.
  [display, secrets] = await Promise.all([startXvfb(), startSecretService()]);
  process.env.DBUS_SESSION_BUS_ADDRESS = secrets.bus.address;
});

afterEach(async () => {
  while (running.length) await running.pop()?.stop();
});

afterAll(async () => {
  await display?.stop();
  if (outerBus === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
  else process.env.DBUS_SESSION_BUS_ADDRESS = outerBus;
  await secrets?.stop();
  for (const root of roots) rmSync(root, { recursive: true, force: true });
});

describe("a second launch", () => {
  it("hands a mailto link to the running page and exits", async () => {
    const { app, dataRoot } = await start();
    const second = await runToExit(display.name, dataRoot, ["mailto:a@b.c"]);
    expect(second.code).toBe(0);
    expect(await seen(app, 2)).toEqual([
      ["deep-link-open-url", ["mailto:a@b.c"]],
      ["dbus-open-url", { url: "mailto:a@b.c" }],
    ]);
    expect(app.process.exitCode).toBeNull();
  });

  it("hands --compose and --event= over in order", async () => {
    const { app, dataRoot } = await start();
    expect((await runToExit(display.name, dataRoot, ["--compose", "--event=evt-7"])).code).toBe(0);
    expect(await seen(app, 2)).toEqual([
      ["tray-compose", null],
      ["open-event", { eventId: "evt-7" }],
    ]);
  });
});

describe("the first launch", () => {
  it("reports the deep links it was started with, and none otherwise", async () => {
    const withLink = await start(["com.corvanta://oauth-complete?code=1"]);
    expect(
      await withLink.app.page.evaluate(
        invokeScript(hostBridgeModulePath(), "plugin:deep-link|get_current", {}),
      ),
    ).toEqual({
      ok: ["com.corvanta://oauth-complete?code=1"],
    });
    await running.pop()?.stop();
    const without = await start();
    expect(
      await without.app.page.evaluate(
        invokeScript(hostBridgeModulePath(), "plugin:deep-link|get_current", {}),
      ),
    ).toEqual({
      ok: null,
    });
  });
});

describe("the main window", () => {
  it("hides to the tray when closed and comes back on the next launch", async () => {
    const { app, dataRoot } = await start();
    expect(await visibility(app)).toBe("visible");
    await requestWindowClose(display.name, "Corvanta");
    expect(await seen(app, 1)).toEqual([["window-hidden-to-tray", null]]);
    await app.page.waitForFunction(() => document.visibilityState === "hidden", { polling: 100 });
    expect(app.process.exitCode).toBeNull();

    expect((await runToExit(display.name, dataRoot, [])).code).toBe(0);
    await app.page.waitForFunction(() => document.visibilityState === "visible");
  });

  it("stays hidden when started at login", async () => {
    const { app } = await start(["--autostart"]);
    expect(await visibility(app)).toBe("hidden");
  });
});

describe("--purge-local-data", () => {
  it("removes the data directory when no instance runs, and exits 0", async () => {
    const dataRoot = newDataRoot();
    roots.push(dataRoot);
    mkdirSync(join(dataRoot, "Corvanta"), { recursive: true });
    writeFileSync(join(dataRoot, "Corvanta", "corvanta.db"), "data");
    const purge = await runToExit(display.name, dataRoot, ["--purge-local-data"]);
    expect(purge.code).toBe(0);
    expect(existsSync(join(dataRoot, "Corvanta"))).toBe(false);
  });

  it("deletes nothing while an instance runs", async () => {
    const { app, dataRoot } = await start();
    writeFileSync(join(dataRoot, "Corvanta", "corvanta.db"), "data");
    const purge = await runToExit(display.name, dataRoot, ["--purge-local-data"]);
    expect(purge.code).not.toBe(0);
    expect(purge.output).toContain("Nothing was deleted");
    expect(existsSync(join(dataRoot, "Corvanta", "corvanta.db"))).toBe(true);
    expect(app.process.exitCode).toBeNull();
  });
});
