import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { startDBusSession, type DBusSession } from "./dbusSession";

export interface SecretServiceSession {
  bus: DBusSession;
  stop(): Promise<void>;
}

/**
 * An unlocked gnome-keyring Secret Service, as a logged-in desktop has: on `sharedBus` when the test
 * already runs one (which then stays up after `stop()`), else on a private session bus of its own.
 */
export async function startSecretService(sharedBus?: DBusSession): Promise<SecretServiceSession> {
  const bus = sharedBus ?? (await startDBusSession());
  const home = mkdtempSync(join(tmpdir(), "corvanta-keyring-"));
  const runtime = join(home, "run");
  mkdirSync(runtime, { mode: 0o700 });
  const keyring = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env: {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: join(home, "data"),
      XDG_RUNTIME_DIR: runtime,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
    },
    stdio: ["pipe", "pipe", "pipe"],
  });
  keyring.stdin.end("pw");
  // Ready once it has claimed the Secret Service name and printed its environment.
  await new Promise<void>((done, fail) => {
    keyring.once("exit", (code) => fail(new Error(`gnome-keyring-daemon exited with ${code}`)));
    keyring.stdout.on("data", (chunk: Buffer) => {
      if (chunk.toString().includes("GNOME_KEYRING_CONTROL")) done();
    });
    setTimeout(done, 3_000);
  });
  return {
    bus,
    async stop() {
      if (keyring.exitCode === null) {
        const exited = new Promise((done) => keyring.once("exit", done));
        keyring.kill("SIGTERM");
        await exited;
      }
      if (!sharedBus) await bus.stop();
      rmSync(home, { recursive: true, force: true });
    },
  };
}
