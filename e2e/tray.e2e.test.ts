import { execFile } from "node:child_process";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";

import type { Page } from "puppeteer-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import {
  artifactsDir,
  hostBridgeModulePath,
  invokeScript,
  newDataRoot,
  requestWindowClose,
  type RunningApp,
} from "./support/app";
import { launchAppOnBus, startDBusSession, type DBusSession } from "./support/dbusSession";
import {
  startStatusNotifierHost,
  type StatusNotifierHost,
  type TrayItem,
} from "./support/statusNotifierHost";
import { startWindowManager, type WindowManager } from "./support/windowManager";
import { startXvfb, type Display } from "./support/xvfb";

const run = promisify(execFile);
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

let display: Display;
let bus: DBusSession;
let windowManager: WindowManager;
let tray: StatusNotifierHost;
let dataRoot: string;
let app: RunningApp;
let mainTray: string;
let calendarTray: string;

async function waitFor<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value !== undefined) return value;
    if (Date.now() > deadline)
      throw new Error(`timed out waiting for ${what}\n--- application log ---\n${app?.log()}`);
    await sleep(100);
  }
}

async function trayItems(count: number): Promise<TrayItem[]> {
  return waitFor(`${count} tray items`, async () => {
    const items = await tray.items();
    return items.length === count ? items : undefined;
  });
}

function pick(items: TrayItem[], wanted: (item: TrayItem) => boolean): TrayItem {
  const found = items.find(wanted);
  if (!found) throw new Error(`no such tray item among ${JSON.stringify(items.map((item) => item.item))}`);
  return found;
}

async function invokeIn(page: Page, command: string, args: unknown = {}): Promise<unknown> {
  const answer = (await page.evaluate(invokeScript(hostBridgeModulePath(), command, args))) as {
    ok?: unknown;
    err?: unknown;
  };
  if ("err" in answer) throw new Error(`${command}: ${String(answer.err)}`);
  return answer.ok;
}

/** Records the named host events in the page, for `eventsIn` to read. */
async function recordEvents(page: Page, names: string[]): Promise<void> {
  await page.evaluate(
    `(async () => {
      const bridge = await import(${JSON.stringify(hostBridgeModulePath())});
      window.__trayEvents = [];
      for (const name of ${JSON.stringify(names)})
        bridge.listen(name, (payload) => window.__trayEvents.push({ name, payload }));
    })()`,
  );
}

async function eventsIn(page: Page): Promise<{ name: string; payload: unknown }[]> {
  return page.evaluate("window.__trayEvents") as Promise<{ name: string; payload: unknown }[]>;
}

async function waitForEvent(page: Page, name: string, count = 1): Promise<void> {
  await waitFor(`${count} "${name}" event(s)`, async () => {
    const events = await eventsIn(page);
    return events.filter((event) => event.name === name).length >= count ? true : undefined;
  });
}

const xdotool = async (...args: string[]) =>
  (await run("xdotool", args, { env: { ...process.env, DISPLAY: display.name } })).stdout.trim();

async function popoverPage(): Promise<Page> {
  return waitFor("the popover's page", async () => {
    const pages = await app.browser.pages();
    const page = pages.find((candidate) => candidate.url().endsWith("/menubar.html"));
    if (!page) return undefined;
    await page.waitForFunction(() => document.readyState === "complete");
    return page;
  });
}

async function popoverVisible(): Promise<boolean> {
  return (await invokeIn(await popoverPage(), "plugin:window|is_visible")) as boolean;
}

/** Closes the main window as its close button does: it hides to the tray. */
async function hideMain(): Promise<void> {
  await requestWindowClose(display.name, "Corvanta");
  await waitFor("the main window hidden", async () => ((await mainVisible()) ? undefined : true));
}

async function mainVisible(): Promise<boolean> {
  return (await invokeIn(app.page, "plugin:window|is_visible")) as boolean;
}

beforeAll(async () => {
  display = await startXvfb();
  bus = await startDBusSession();
  windowManager = await startWindowManager(display.name);
  tray = await startStatusNotifierHost(bus.address);
  dataRoot = newDataRoot();
  app = await launchAppOnBus(display.name, dataRoot, bus);
  const items = await trayItems(2);
  calendarTray = pick(items, (item) => item.tooltip === "Corvanta Calendar").item;
  mainTray = pick(items, (item) => item.item !== calendarTray).item;
  await recordEvents(app.page, [
    "tray-compose",
    "tray-add-account",
    "tray-settings",
    "tray-calendar",
    "tray-cal:hide",
    "menubar-opened",
  ]);
});

afterAll(async () => {
  await app?.stop();
  await tray?.stop();
  await windowManager?.stop();
  await bus?.stop();
  await display?.stop();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

describe("the tray icons", () => {
  it("offer their menus on the session bus's tray", async () => {
    expect((await tray.menu(mainTray)).map((entry) => entry.label)).toEqual([
      "Show Corvanta",
      "Compose",
      "Add Account",
      "Settings",
      "Quit",
    ]);
    expect((await tray.menu(calendarTray)).map((entry) => entry.label)).toEqual([
      "Open Calendar",
      "Hide Calendar Icon",
    ]);
    const items = await tray.items();
    expect(items.find((item) => item.item === mainTray)?.tooltip).toBe("");
    const icon = pick(items, (item) => item.item === calendarTray).icon;
    expect(icon.length).toBeGreaterThan(0);
    // The day number is white (ARGB 0xffffffff) inside the grey frame.
    const largest = icon.reduce((a, b) => (a.width >= b.width ? a : b));
    let white = 0;
    for (let i = 0; i < largest.argb.length; i += 4)
      if (largest.argb.slice(i, i + 4).every((byte) => byte === 255)) white++;
    expect(white).toBeGreaterThan(10);
  });

  it("delivers the main menu's actions to the page, raising the window where the item says", async () => {
    await hideMain();
    expect(await mainVisible()).toBe(false);

    await tray.click(mainTray, "Compose");
    await waitForEvent(app.page, "tray-compose");
    expect(await mainVisible()).toBe(false);

    await tray.click(mainTray, "Settings");
    await waitForEvent(app.page, "tray-settings");
    await waitFor("the main window shown", async () => ((await mainVisible()) ? true : undefined));

    await hideMain();
    await tray.click(mainTray, "Add Account");
    await waitForEvent(app.page, "tray-add-account");
    await waitFor("the main window shown", async () => ((await mainVisible()) ? true : undefined));

    await hideMain();
    await tray.click(mainTray, "Show Corvanta");
    await waitFor("the main window shown", async () => ((await mainVisible()) ? true : undefined));
    const events = (await eventsIn(app.page)).map((event) => event.name);
    expect(events).toEqual(["tray-compose", "tray-settings", "tray-add-account"]);
    expect((await eventsIn(app.page)).every((event) => event.payload === null)).toBe(true);
  });

  it("opens the popover next to the cursor and hides it when it loses focus", async () => {
    await xdotool("mousemove", "1000", "900");
    await tray.click(calendarTray, "Open Calendar");
    await waitForEvent(app.page, "menubar-opened");
    const popover = await popoverPage();
    await waitFor("the popover shown", async () => ((await popoverVisible()) ? true : undefined));
    expect(await popover.evaluate(() => ({ width: window.innerWidth, height: window.innerHeight }))).toEqual({
      width: 324,
      height: 848,
    });
    // Above and to the left of the cursor, 8 pixels away.
    const geometry = await xdotool("search", "--onlyvisible", "--name", "^Calendar$", "getwindowgeometry");
    expect(geometry).toContain("Position: 668,44");
    await popover.screenshot({ path: join(artifactsDir, "calendar-popover.png") });

    // Focus moves to the main window: the popover hides.
    const main = await xdotool("search", "--onlyvisible", "--name", "^Corvanta$");
    await xdotool("windowactivate", "--sync", main.split("\n")[0] ?? "");
    await waitFor("the popover hidden", async () => ((await popoverVisible()) ? undefined : true));
  });

  it("raises the main window from the popover and switches it to the calendar", async () => {
    await hideMain();
    await tray.click(calendarTray, "Open Calendar");
    await waitForEvent(app.page, "menubar-opened", 2);
    const popover = await popoverPage();
    expect(await invokeIn(popover, "menubar_open_main")).toBeNull();
    await waitForEvent(app.page, "tray-calendar");
    await waitFor("the main window shown", async () => ((await mainVisible()) ? true : undefined));
    expect(await invokeIn(popover, "menubar_close")).toBeNull();
    expect(await popoverVisible()).toBe(false);
  });

  it("hides and shows the calendar icon on the page's word", async () => {
    await tray.click(calendarTray, "Hide Calendar Icon");
    await waitForEvent(app.page, "tray-cal:hide");
    expect(await invokeIn(app.page, "set_calendar_tray_visible", { visible: false })).toBeNull();
    await trayItems(1);
    expect(await invokeIn(app.page, "set_calendar_tray_visible", { visible: true })).toBeNull();
    const items = await trayItems(2);
    calendarTray = pick(items, (item) => item.tooltip === "Corvanta Calendar").item;
  });

  it("toggles the popover with a left click on the calendar icon", async () => {
    await xdotool("mousemove", "300", "200");
    await tray.activate(calendarTray);
    await waitFor("the popover shown", async () => ((await popoverVisible()) ? true : undefined));
    // Near the top-left corner the popover opens below and to the right.
    const geometry = await xdotool("search", "--onlyvisible", "--name", "^Calendar$", "getwindowgeometry");
    expect(geometry).toContain("Position: 308,152");
    await xdotool("key", "Escape"); // the menu that opened beside it
    await tray.activate(calendarTray);
    await waitFor("the popover hidden", async () => ((await popoverVisible()) ? undefined : true));
  });

  it("quits with code 0 from the tray menu, with the main window hidden", async () => {
    await hideMain();
    const exited = new Promise<number | null>((done) => app.process.once("exit", (code) => done(code)));
    await tray.click(mainTray, "Quit");
    expect(await exited).toBe(0);
  });
});
