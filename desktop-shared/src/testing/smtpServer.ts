import { spawn } from "node:child_process";
import { resolve } from "node:path";
import { createInterface } from "node:readline";

import type { TestPki } from "./loopbackPeers";

/** What the server saw, one record per event (tests/servers/smtp-submission.py). */
export type SmtpServerEvent =
  | { event: "command"; peer: [string, number]; line: string }
  | { event: "auth"; peer: [string, number]; user: string; mechanism: string }
  | {
      event: "message";
      peer: [string, number];
      mailFrom: string;
      rcptTos: string[];
      mailOptions: string[];
      /** The message bytes as received, base64. */
      data: string;
    };

export interface SmtpServer {
  ports: { starttls: number; implicit: number; plain: number };
  events: SmtpServerEvent[];
  /** Resolves with the first event of `kind` at index `from` or later, waiting for it if need be. */
  next<K extends SmtpServerEvent["event"]>(
    kind: K,
    from?: number,
  ): Promise<Extract<SmtpServerEvent, { event: K }>>;
  /** The command lines one connection sent, in order. */
  commandsOf(peer: [string, number]): string[];
  /** Answers every DATA with `reply` (a 4xx or 5xx line) until `accept` is called. */
  deferMessages(reply: string): void;
  accept(): void;
  stop(): Promise<void>;
}

/**
 * The aiosmtpd submission server on 127.0.0.1 with `pki`'s certificate:
 * AUTH with any user name and `password`, by `mechanisms` (default PLAIN and LOGIN).
 */
export async function startSmtpServer(
  pki: TestPki,
  password: string,
  mechanisms: string[] = [],
): Promise<SmtpServer> {
  const script = resolve(import.meta.dirname, "../../../tests/servers/smtp-submission.py");
  const child = spawn(script, [pki.certPem, pki.keyPem, password, ...mechanisms], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  const events: SmtpServerEvent[] = [];
  const listeners: Array<() => void> = [];
  const ports = await new Promise<SmtpServer["ports"]>((done, fail) => {
    child.once("exit", (code) => fail(new Error(`smtp server script exited with ${code}`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const match = /^ports=(\d+),(\d+),(\d+)$/.exec(line);
      if (match) {
        done({ starttls: Number(match[1]), implicit: Number(match[2]), plain: Number(match[3]) });
        return;
      }
      events.push(JSON.parse(line) as SmtpServerEvent);
      for (const listener of listeners.splice(0)) listener();
    });
  });
  return {
    ports,
    events,
    next(kind, from = 0) {
      type Wanted = Extract<SmtpServerEvent, { event: typeof kind }>;
      const find = (): Wanted | undefined =>
        events.slice(from).find((event): event is Wanted => event.event === kind);
      return new Promise((done) => {
        const check = (): void => {
          const found = find();
          if (found) done(found);
          else listeners.push(check);
        };
        check();
      });
    },
    commandsOf(peer) {
      return events
        .filter((event) => event.event === "command" && event.peer[1] === peer[1])
        .map((event) => (event as Extract<SmtpServerEvent, { event: "command" }>).line);
    },
    deferMessages(reply) {
      child.stdin.write(`defer ${reply.replace(/[\r\n]/g, " ")}\n`);
    },
    accept() {
      child.stdin.write("accept\n");
    },
    stop: () =>
      new Promise<void>((done) => {
        if (child.exitCode !== null) return done();
        child.once("exit", () => done());
        child.stdin.end();
      }),
  };
}
