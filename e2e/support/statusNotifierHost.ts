import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { resolve } from "node:path";
import { createInterface } from "node:readline";

const hostScript = resolve(import.meta.dirname, "../../host/tests/tools/sni_host.py");

export interface TrayItem {
  item: string;
  tooltip: string;
  menu: string;
  icon: { width: number; height: number; argb: number[] }[];
}

export interface TrayMenuEntry {
  id: number;
  label: string;
  enabled: boolean;
}

/**
 * A tray panel on the session bus (host/tests/tools/sni_host.py): it watches
 * for StatusNotifierItems and acts on them as a user does.
 */
export interface StatusNotifierHost {
  items(): Promise<TrayItem[]>;
  menu(item: string): Promise<TrayMenuEntry[]>;
  /** Chooses the menu entry labelled `label`. */
  click(item: string, label: string): Promise<void>;
  /** A left click on the icon. */
  activate(item: string): Promise<void>;
  stop(): Promise<void>;
}

export function startStatusNotifierHost(busAddress: string): Promise<StatusNotifierHost> {
  // Debian's interpreter, which has the D-Bus and GLib bindings.
  const child: ChildProcessWithoutNullStreams = spawn("/usr/bin/python3", [hostScript], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress },
    stdio: ["pipe", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
  const waiting: ((line: string) => void)[] = [];
  let ready: (() => void) | undefined;
  createInterface({ input: child.stdout }).on("line", (line) => {
    if (line === "ready") return ready?.();
    waiting.shift()?.(line);
  });

  const request = <T>(cmd: Record<string, unknown>): Promise<T> =>
    new Promise((done, fail) => {
      waiting.push((line) => {
        const answer = JSON.parse(line) as { ok?: T; err?: string };
        if (answer.err !== undefined) fail(new Error(`tray host: ${answer.err}`));
        else done(answer.ok as T);
      });
      child.stdin.write(`${JSON.stringify(cmd)}\n`);
    });

  return new Promise((done, fail) => {
    child.on("exit", (code) => fail(new Error(`the tray host exited (${code}):\n${stderr}`)));
    ready = () =>
      done({
        items: () => request({ cmd: "items" }),
        menu: (item) => request({ cmd: "menu", item }),
        click: (item, label) => request({ cmd: "click", item, label }),
        activate: (item) => request({ cmd: "activate", item }),
        stop: () =>
          new Promise<void>((stopped) => {
            if (child.exitCode !== null) return stopped();
            child.once("exit", () => stopped());
            child.stdin.end();
          }),
      });
  });
}
