import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export interface Keyring {
  /** Removes its files; call after the session bus stopped. */
  stop(): void;
}

/**
 * A Secret Service on `busAddress` (gnome-keyring, unlocked, secrets only),
 * so the application keeps its keys in a real credential store.
 */
export function startKeyring(busAddress: string): Promise<Keyring> {
  const home = mkdtempSync(join(tmpdir(), "corvanta-keyring-"));
  return new Promise((resolve, reject) => {
    const child = spawn("gnome-keyring-daemon", ["--unlock", "--components=secrets"], {
      env: { ...process.env, HOME: home, DBUS_SESSION_BUS_ADDRESS: busAddress },
      stdio: ["pipe", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (chunk: Buffer) => (output += chunk.toString()));
    child.stderr.on("data", (chunk: Buffer) => (output += chunk.toString()));
    child.on("error", reject);
    // The daemon forks: the first process prints its control variables and exits, and the
    // daemon itself ends with the session bus it serves.
    child.on("exit", (code) => {
      if (code !== 0 || !output.includes("GNOME_KEYRING_CONTROL="))
        return reject(new Error(`gnome-keyring-daemon did not start (${code}): ${output}`));
      resolve({ stop: () => rmSync(home, { recursive: true, force: true }) });
    });
    child.stdin.end("pw");
  });
}
