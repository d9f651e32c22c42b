import { spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { createInterface } from "node:readline";

import type { Peer } from "./loopbackPeers";

export interface EximPeer extends Peer {
  /** Exim's main log so far: one "<=" line per accepted message. */
  mainlog(): string;
}

/** Exim on loopback through tests/servers: STARTTLS with `cert`/`key`, AUTH with any user and `password`. */
export async function startExim(cert: string, key: string, password: string): Promise<EximPeer> {
  const script = resolve(import.meta.dirname, "../../../tests/servers/exim-smtp.sh");
  const child = spawn(script, [cert, key, password], { stdio: ["pipe", "pipe", "inherit"] });
  const printed = new Map<string, string>();
  await new Promise<void>((done, fail) => {
    child.once("exit", (code) => fail(new Error(`exim script exited with ${code}`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const match = /^(\w+)=(.*)$/.exec(line);
      if (!match) return;
      printed.set(match[1] as string, match[2] as string);
      if (match[1] === "port") done();
    });
  });
  const mainlog = printed.get("mainlog") as string;
  return {
    port: Number(printed.get("port")),
    mainlog: () => {
      try {
        return readFileSync(mainlog, "latin1");
      } catch {
        return "";
      }
    },
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once("exit", () => done());
        child.stdin.end();
      }),
  };
}
