import { spawn } from "node:child_process";

import { launchApp, type RunningApp } from "./app";

export interface DBusSession {
  /** The bus address, for DBUS_SESSION_BUS_ADDRESS. */
  address: string;
  stop(): Promise<void>;
}

/** Starts a private session bus; fails with what dbus-daemon printed. */
export function startDBusSession(): Promise<DBusSession> {
  return new Promise((resolve, reject) => {
    const child = spawn("dbus-daemon", ["--session", "--nofork", "--nopidfile", "--print-address=1"], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    let stdout = "";
    let stderr = "";
    child.stderr.on("data", (chunk: Buffer) => (stderr += chunk.toString()));
    child.on("error", (error) => reject(new Error(`cannot start dbus-daemon: ${error.message}`)));
    child.on("exit", (code) =>
      reject(new Error(`dbus-daemon exited (${code}) before it was ready:\n${stderr}`)),
    );
    child.stdout.on("data", (chunk: Buffer) => {
      stdout += chunk.toString();
      if (!stdout.includes("\n")) return;
      resolve({
        address: stdout.slice(0, stdout.indexOf("\n")).trim(),
        stop: () =>
          new Promise<void>((done) => {
            if (child.exitCode !== null) return done();
            child.once("exit", () => done());
            child.kill("SIGTERM");
          }),
      });
    });
  });
}

/** Starts the application with `bus` as its session bus (launchApp takes the environment as it is). */
export async function launchAppOnBus(
  display: string,
  dataRoot: string,
  bus: DBusSession,
  extraEnv: NodeJS.ProcessEnv = {},
): Promise<RunningApp> {
  const previous = process.env.DBUS_SESSION_BUS_ADDRESS;
  process.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
  try {
    return await launchApp(display, dataRoot, [], extraEnv);
  } finally {
    if (previous === undefined) delete process.env.DBUS_SESSION_BUS_ADDRESS;
    else process.env.DBUS_SESSION_BUS_ADDRESS = previous;
  }
}

/** The application on `bus`, keeping its secrets in that bus's Secret Service, as a logged-in desktop does. */
export function launchAppWithKeyring(
  display: string,
  dataRoot: string,
  bus: DBusSession,
): Promise<RunningApp> {
  return launchAppOnBus(display, dataRoot, bus, { QTKEYCHAIN_BACKEND: "libsecret" });
}
