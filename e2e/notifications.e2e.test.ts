import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, readFileSync, rmSync } from "node:fs";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { hostBridgeModulePath, invokeScript, newDataRoot, type RunningApp } from "./support/app";
import { launchAppOnBus, startDBusSession, type DBusSession } from "./support/dbusSession";
import { startXvfb, type Display } from "./support/xvfb";

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** One message that dbus-monitor printed: its header line and its argument lines. */
interface BusMessage {
  header: string;
  timeMs: number;
  body: string;
}

/** Watches the notification and launcher traffic of a bus with dbus-monitor. */
class BusWatch {
  private output = "";
  private readonly child: ChildProcess;

  constructor(address: string) {
    this.child = spawn(
      "dbus-monitor",
      [
        "--address",
        address,
        "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
        "type='signal',interface='com.canonical.Unity.LauncherEntry'",
      ],
      { stdio: ["ignore", "pipe", "ignore"] },
    );
    this.child.stdout?.on("data", (chunk: Buffer) => (this.output += chunk.toString()));
  }

  messages(member: string): BusMessage[] {
    const blocks = this.output.split(/\n(?=\S)/);
    return blocks
      .filter((block) => block.includes(`member=${member}`))
      .map((block) => {
        const [header = "", ...rest] = block.split("\n");
        const time = /time=(\d+\.\d+)/.exec(header);
        return { header, timeMs: time ? Number(time[1]) * 1000 : NaN, body: rest.join("\n") };
      });
  }

  async waitFor(member: string, text: string, timeoutMs = 15_000): Promise<BusMessage> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = this.messages(member).find((message) => message.body.includes(text));
      if (found) return found;
      if (Date.now() > deadline) throw new Error(`no ${member} with ${text} on the bus:\n${this.output}`);
      await sleep(100);
    }
  }

  stop(): void {
    this.child.kill("SIGTERM");
  }
}

let display: Display;
let bus: DBusSession;
let watch: BusWatch;
let notificationDaemon: ChildProcess;
let dataRoot: string;
let app: RunningApp;

async function invoke(command: string, args: unknown = {}): Promise<unknown> {
  const answer = (await app.page.evaluate(invokeScript(hostBridgeModulePath(), command, args))) as {
    ok?: unknown;
    err?: unknown;
  };
  if ("err" in answer) throw new Error(`${command}: ${String(answer.err)}`);
  return answer.ok;
}

beforeAll(async () => {
  display = await startXvfb();
  bus = await startDBusSession();
  watch = new BusWatch(bus.address);
  // A real notification service that shows what it gets on the display.
  notificationDaemon = spawn("/usr/lib/notification-daemon/notification-daemon", ["--replace"], {
    env: { ...process.env, DISPLAY: display.name, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: "ignore",
  });
  notificationDaemon.on("error", (error) => {
    throw new Error(`cannot start notification-daemon: ${error.message}`);
  });
  await sleep(500);
  dataRoot = newDataRoot();
  app = await launchAppOnBus(display.name, dataRoot, bus);
});

afterAll(async () => {
  await app?.stop();
  watch?.stop();
  notificationDaemon?.kill("SIGTERM");
  await bus?.stop();
  await display?.stop();
  if (dataRoot) rmSync(dataRoot, { recursive: true, force: true });
});

describe("desktop notifications", () => {
  it("shows a new-mail notification with the given title and body, its markup escaped", async () => {
    await expect(
      invoke("notify_email", { input: { title: "Ann Example", body: "Lunch & <b>cake</b>?" } }),
    ).resolves.toBeNull();
    const message = await watch.waitFor("Notify", 'string "Ann Example"');
    expect(message.body).toContain('string "Corvanta"');
    expect(message.body).toContain('string "Lunch &amp; &lt;b&gt;cake&lt;/b&gt;?"');
    expect(message.body).toContain('string "com.corvanta"');
  });

  it("fires a scheduled reminder within its window, and not a cancelled one", async () => {
    const fireAt = Date.now() + 2_000;
    const reminder = (eventId: string, title: string) => ({
      accountId: "acct",
      eventId,
      occurrenceStartMs: fireAt + 600_000,
      reminderKey: "display:10",
      fireAtEpochMs: fireAt,
      title,
      body: "Room 4 in 10 minutes",
    });
    await expect(invoke("schedule_event_reminder", reminder("evt-1", "Stand-up"))).resolves.toBe(
      `corvanta-event-acct-evt%2D1-${fireAt + 600_000}-display:10`,
    );
    await invoke("schedule_event_reminder", reminder("evt-2", "Cancelled meeting"));
    await expect(
      invoke("cancel_event_reminder", {
        accountId: "acct",
        eventId: "evt-2",
        occurrenceStartMs: fireAt + 600_000,
        reminderKey: "display:10",
      }),
    ).resolves.toBeNull();

    const fired = await watch.waitFor("Notify", 'string "Stand-up"');
    expect(fired.body).toContain('string "Room 4 in 10 minutes"');
    expect(fired.timeMs).toBeGreaterThanOrEqual(fireAt - 250);
    expect(fired.timeMs).toBeLessThan(fireAt + 3_000);
    await sleep(1_000);
    expect(watch.messages("Notify").some((message) => message.body.includes("Cancelled meeting"))).toBe(
      false,
    );
  });
});

describe("taskbar badge", () => {
  it("announces the unread count to launchers and clears it at zero", async () => {
    await expect(invoke("set_taskbar_badge", { count: 3 })).resolves.toBeNull();
    const shown = await watch.waitFor("Update", "int64 3");
    expect(shown.body).toContain('string "application://com.corvanta.desktop"');
    expect(shown.body).toMatch(/"count-visible"\s+variant\s+boolean true/);
    await expect(invoke("set_taskbar_badge", { count: 0 })).resolves.toBeNull();
    const cleared = await watch.waitFor("Update", "int64 0");
    expect(cleared.body).toMatch(/"count-visible"\s+variant\s+boolean false/);
  });
});

describe("start at login and the mail handler", () => {
  it("registers the mail handler at start and keeps the values readable", () => {
    const entry = readFileSync(join(dataRoot, "xdg-data/applications/Corvanta.Mailto.desktop"), "utf8");
    expect(entry).toContain("MimeType=x-scheme-handler/mailto;");
    const registry = readFileSync(join(dataRoot, "xdg-config/Corvanta/registry.ini"), "utf8");
    expect(registry).toContain("Corvanta.Mailto");
    expect(registry).toContain("Unified email client");
  });

  it("turns start at login on and off through the autostart entry", async () => {
    const autostartEntry = join(dataRoot, "xdg-config/autostart/com.corvanta.desktop");
    await expect(invoke("win_autostart_is_enabled")).resolves.toBe(false);
    await expect(invoke("win_autostart_set_enabled", { enabled: true })).resolves.toBeNull();
    await expect(invoke("win_autostart_is_enabled")).resolves.toBe(true);
    expect(readFileSync(autostartEntry, "utf8")).toMatch(/^Exec=".*corvanta" --autostart$/m);
    await expect(invoke("win_autostart_set_enabled", { enabled: false })).resolves.toBeNull();
    expect(existsSync(autostartEntry)).toBe(false);
  });
});
