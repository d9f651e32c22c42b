import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { createInterface } from "node:readline";

import type { HostTransport } from "../platform/shell/hostTransport";

/** Where ctest's build puts the harness; CORVANTA_HARNESS overrides it. */
export function harnessPath(): string {
  const path =
    process.env.CORVANTA_HARNESS ?? resolve(import.meta.dirname, "../../../build/host/corvanta-harness");
  if (!existsSync(path)) {
    throw new Error(`bridge harness not found at ${path}: build the host first (make test builds it)`);
  }
  return path;
}

/** How the harness begins a successful answer: `{"id":<n>,"ok":<value>}`. */
const ANSWER_HEAD = /^\{"id":(\d+),"ok":/;

interface PendingCall {
  resolve: (value: string) => void;
  reject: (error: string) => void;
}

interface HarnessLine {
  id?: number;
  ok?: unknown;
  err?: string;
  event?: string;
  payload?: unknown;
  channel?: number;
  message?: unknown;
}

/**
 * The real host's commands in a child process, spoken to over JSON lines.
 * Each harness gets its own data directory (LOCALAPPDATA), removed on close.
 */
export class HostHarness implements HostTransport {
  readonly dataRoot: string;
  private readonly child: ChildProcessWithoutNullStreams;
  private readonly pending = new Map<number, PendingCall>();
  private readonly eventHandlers: Array<(event: string, payload: string) => void> = [];
  private readonly channelHandlers: Array<(id: number, message: unknown) => void> = [];
  private readonly exited: Promise<number | null>;
  private stderr = "";
  private nextId = 1;

  constructor(env: Record<string, string> = {}, args: string[] = []) {
    this.dataRoot = mkdtempSync(join(tmpdir(), "corvanta-harness-"));
    this.child = spawn(harnessPath(), args, {
      env: { ...process.env, LOCALAPPDATA: this.dataRoot, ...env },
      stdio: ["pipe", "pipe", "pipe"],
    });
    this.child.stderr.on("data", (chunk: Buffer) => (this.stderr += chunk.toString()));
    createInterface({ input: this.child.stdout }).on("line", (line) => this.receive(line));
    // "close" comes once the output streams are drained too, so nothing written is missed.
    this.exited = new Promise((done) => this.child.on("close", (code) => done(code)));
    this.exited.then(() => {
      for (const call of this.pending.values()) call.reject(`harness exited\n${this.stderr}`);
      this.pending.clear();
    });
  }

  /** What the harness wrote to standard error so far. */
  errorOutput(): string {
    return this.stderr;
  }

  invoke(command: string, argsJson: string): Promise<string> {
    return this.invokeAs(undefined, command, argsJson);
  }

  /**
   * The same host seen from another window's page (such as "calendar"), so a
   * test can run two pages against one set of shared connections.
   */
  forWindow(window: string): HostTransport {
    return {
      invoke: (command, argsJson) => this.invokeAs(window, command, argsJson),
      onEvent: (handler) => this.onEvent(handler),
      onChannelMessage: (handler) => this.onChannelMessage(handler),
    };
  }

  private invokeAs(window: string | undefined, command: string, argsJson: string): Promise<string> {
    const id = this.nextId++;
    const from = window === undefined ? "" : `,"window":${JSON.stringify(window)}`;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      // The arguments' text follows a tab, so the harness hands it on as it came.
      this.child.stdin.write(`{"id":${id},"cmd":${JSON.stringify(command)}${from}}\t${argsJson}\n`);
    });
  }

  /** Sends a raw request line, for tests of malformed input. */
  sendRaw(line: string): void {
    this.child.stdin.write(line + "\n");
  }

  onEvent(handler: (event: string, payload: string) => void): void {
    this.eventHandlers.push(handler);
  }

  onChannelMessage(handler: (id: number, message: unknown) => void): void {
    this.channelHandlers.push(handler);
  }

  /** Resolves with the exit code once the harness process ends. */
  exitCode(): Promise<number | null> {
    return this.exited;
  }

  /** Ends the harness (end of input) and removes its data directory. */
  async close(): Promise<void> {
    this.child.stdin.end();
    await this.exited;
    rmSync(this.dataRoot, { recursive: true, force: true });
  }

  private receive(text: string): void {
    // An answer is passed on as its value's own text, without parsing it here.
    const answer = ANSWER_HEAD.exec(text);
    if (answer) {
      this.settle(Number(answer[1]), (call) => call.resolve(text.slice(answer[0].length, -1)));
      return;
    }
    const line = JSON.parse(text) as HarnessLine;
    if (line.event !== undefined) {
      for (const handler of this.eventHandlers) handler(line.event, JSON.stringify(line.payload ?? null));
    } else if (line.channel !== undefined) {
      for (const handler of this.channelHandlers) handler(line.channel, line.message ?? null);
    } else if (line.id !== undefined) {
      this.settle(line.id, (call) =>
        line.err !== undefined ? call.reject(line.err) : call.resolve(JSON.stringify(line.ok ?? null)),
      );
    }
  }

  private settle(id: number, answer: (call: PendingCall) => void): void {
    const call = this.pending.get(id);
    if (!call) return;
    this.pending.delete(id);
    answer(call);
  }
}
