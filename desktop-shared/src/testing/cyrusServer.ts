import { spawn } from "node:child_process";
import { resolve } from "node:path";
import { createInterface } from "node:readline";

import type { Peer } from "./loopbackPeers";

export interface CyrusPeer extends Peer {
  /** The TLS-from-the-first-byte port. */
  imapsPort: number;
}

/**
 * Cyrus IMAP on loopback through tests/servers, with `cert`/`key` for TLS;
 * users user1 … user20, password "pass". `suppress` hides capabilities.
 */
export async function startCyrus(cert: string, key: string, suppress?: string): Promise<CyrusPeer> {
  const script = resolve(import.meta.dirname, "../../../tests/servers/cyrus-imap.sh");
  const args = [cert, key, ...(suppress === undefined ? [] : ["--suppress", suppress])];
  const child = spawn(script, args, { stdio: ["pipe", "pipe", "inherit"] });
  const printed = new Map<string, string>();
  await new Promise<void>((done, fail) => {
    child.once("exit", (code) => fail(new Error(`cyrus script exited with ${code}`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const match = /^(\w+)=(.*)$/.exec(line);
      if (!match) return;
      printed.set(match[1] as string, match[2] as string);
      if (match[1] === "port") done();
    });
  });
  return {
    port: Number(printed.get("port")),
    imapsPort: Number(printed.get("imaps_port")),
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once("exit", () => done());
        child.stdin.end();
      }),
  };
}
