import { readFileSync } from "node:fs";
import { join } from "node:path";

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { HostHarness } from "../testing/hostHarness";

import { installConsoleForwarding } from "./consoleForwarding";
import { consoleLine } from "./consoleLine";
import { installHostTransport, invoke } from "./shell";

let host: HostHarness;

beforeEach(() => {
  host = new HostHarness();
  installHostTransport(host);
});

afterEach(async () => {
  await host.close();
});

/** A console of our own, so the test runner's console is left as it was. */
function fakeConsole() {
  const calls: unknown[][] = [];
  const record = (...args: unknown[]) => void calls.push(args);
  return { target: { log: record, warn: record, error: record, info: record, debug: record }, calls };
}

/** The runtime log without its time stamps, once it holds `last`. */
async function runtimeLogUntil(last: string): Promise<string> {
  // Forwarding does not wait for the host, so the lines may still be on their way.
  for (let attempt = 0; attempt < 50; attempt++) {
    const text = (await invoke<string>("read_runtime_log")).replace(/^\d+ /gm, "");
    if (text.includes(last)) return text;
    await new Promise((done) => setTimeout(done, 20));
  }
  throw new Error(`runtime log never showed ${last}`);
}

describe("console forwarding to the real runtime log", () => {
  it("keeps the console's own output and appends redacted lines tagged by level", async () => {
    const { target, calls } = fakeConsole();
    installConsoleForwarding({ target });
    const boom = new Error("boom");
    target.error(boom);
    target.warn("[api] login as", "ann@example.com", { password: "hunter2" });
    target.debug(null, undefined, 42n, true);

    const log = await runtimeLogUntil("[js:debug]");
    expect(log.startsWith("[js:info] runtime log initialized\n[js:error] boom\nError: boom\n    at ")).toBe(
      true,
    );
    expect(log).toContain('[js:warn] [api] login as [EMAIL] {"password":"[REDACTED]"}\n');
    expect(log.endsWith("[js:debug] null undefined 42 true\n")).toBe(true);
    expect(log).not.toMatch(/hunter2|ann@/);
    expect(calls).toEqual([
      [boom],
      ["[api] login as", "ann@example.com", { password: "hunter2" }],
      [null, undefined, 42n, true],
    ]);
  });

  const JWT = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2lnbmF0dXJl";
  const HEX = "9f".repeat(32);
  it.each([
    [
      "a URL password",
      ["open imaps://bob:hunter2@imap.example.net:993"],
      "open imaps://bob:[REDACTED]@imap.example.net:993",
    ],
    [
      "a LOGIN literal",
      ["C: A1 LOGIN bob {8}\r\nS: + go\r\nC: pässwörd"],
      "C: A1 LOGIN [REDACTED]\r\nS: + go\r\nC: [REDACTED]",
    ],
    ["a lone SASL answer", ["[smtp] C: AGJvYgBodW50ZXIy"], "[smtp] C: [REDACTED]"],
    ["a bearer token and a JWT", [`retry Bearer abc.def id=${JWT}`], "retry Bearer [REDACTED] id=[REDACTED]"],
    [
      "an object with secret keys",
      [{ pwd: "p1", otp: 123456, tokens: ["a", "b"], host: "x.org" }],
      '{"pwd":"[REDACTED]","otp":[REDACTED],"tokens":[REDACTED],"host":"x.org"}',
    ],
    [
      "an object literal in text",
      ["cfg { privateKey: 'k', api-key: k2 }"],
      "cfg { privateKey: '[REDACTED]', api-key: [REDACTED] }",
    ],
    [
      "a URL-encoded secret",
      ["next=%2Fcb%3Fclient_secret%3Dcs1%26n%3D1"],
      "next=%2Fcb%3Fclient_secret%3D[REDACTED]%26n%3D1",
    ],
    [
      "a secret after its name as an argument",
      ["access_token", "opaque-1", "count", 3],
      "access_token [REDACTED] count 3",
    ],
    ["a secret after a name with a colon", ["password:", { nested: "x" }], "password: [REDACTED]"],
    ["a bare hex key", [`key ${HEX}`], "key [REDACTED]"],
  ])("writes %s redacted to the runtime log file", async (_case, args, expected) => {
    const { target } = fakeConsole();
    installConsoleForwarding({ target });
    target.warn(...args);
    target.info("end-of-test");
    await runtimeLogUntil("end-of-test");
    const written = readFileSync(join(host.dataRoot, "Corvanta", "corvanta-runtime.log"), "utf8");
    expect(written).toContain(` [js:warn] ${expected}\n`);
  });

  it("never fails the caller when the host refuses the line", () => {
    const { target } = fakeConsole();
    installConsoleForwarding({ target, invoke: () => Promise.reject("host gone") });
    expect(() => target.log("still fine")).not.toThrow();
    const throwing = fakeConsole();
    installConsoleForwarding({
      target: throwing.target,
      invoke: () => {
        throw new Error("no bridge");
      },
    });
    expect(() => throwing.target.info("still fine")).not.toThrow();
  });

  it("does not forward the console calls made while forwarding", () => {
    const { target } = fakeConsole();
    const sent = vi.fn(async (_command: string, args: Record<string, unknown>) => {
      target.warn("bridge says", args.message);
    });
    installConsoleForwarding({ target, invoke: sent });
    target.log("once");
    expect(sent.mock.calls.map(([, args]) => args.message)).toEqual(["runtime log initialized", "once"]);
  });
});

describe("console lines", () => {
  it.each([
    [
      "an unserialisable object as text",
      (() => {
        const loop: Record<string, unknown> = {};
        loop.self = loop;
        return [loop];
      })(),
      "[object Object]",
    ],
    [
      "an error without a stack as its message",
      [Object.assign(new Error("bare"), { stack: undefined })],
      "bare",
    ],
    ["JSON for plain values", [{ a: [1, "b"] }], '{"a":[1,"b"]}'],
  ])("write %s", (_case, args, expected) => {
    expect(consoleLine(args)).toBe(expected);
  });
});
