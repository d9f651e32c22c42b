import { spawn, type ChildProcess } from "node:child_process";
import { createServer, type Server, type Socket } from "node:net";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

import { AGENT_ENV, type AgentReply } from "./agentProtocol";
import type { DeviceAgent } from "./deviceAgent";

const ROOT = fileURLToPath(new URL("../../../../..", import.meta.url));
const CONFIG = "packages/app-shell/src/testing/convergence/agent.vitest.config.ts";

type Methods = {
  [
    K in keyof DeviceAgent as DeviceAgent[K] extends (...args: never[]) => unknown ? K : never
  ]: DeviceAgent[K];
};

/** A device running in a process of its own, driven method by method over loopback. */
export interface DeviceProcess {
  call<K extends keyof Methods>(
    method: K,
    ...args: Parameters<Methods[K]>
  ): Promise<Awaited<ReturnType<Methods[K]>>>;
  stop(): Promise<void>;
}

export interface DeviceSettings {
  apiBase: string;
  imapPort: number;
  imapPassword: string;
  extraCa: string;
}

/** Starts the device processes named; each connects back and answers calls in order. */
export async function startDeviceProcesses(
  names: readonly string[],
  settings: DeviceSettings,
): Promise<Record<string, DeviceProcess>> {
  const server: Server = createServer();
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const address = server.address();
  if (typeof address !== "object" || address === null) throw new Error("no control port");
  const sockets = new Map<string, Promise<Socket>>();
  const arrived = new Map<string, (socket: Socket) => void>();
  for (const name of names) sockets.set(name, new Promise((done) => arrived.set(name, done)));
  server.on("connection", (socket) => {
    createInterface({ input: socket }).once("line", (line) => {
      const name = (JSON.parse(line) as { hello: string }).hello;
      arrived.get(name)?.(socket);
    });
  });

  const children: ChildProcess[] = names.map((name) =>
    spawn(process.execPath, ["node_modules/vitest/vitest.mjs", "run", "--config", CONFIG], {
      cwd: ROOT,
      stdio: ["ignore", "inherit", "inherit"],
      env: {
        ...process.env,
        [AGENT_ENV.controlPort]: String(address.port),
        [AGENT_ENV.name]: name,
        [AGENT_ENV.apiBase]: settings.apiBase,
        [AGENT_ENV.imapPort]: String(settings.imapPort),
        [AGENT_ENV.imapPassword]: settings.imapPassword,
        [AGENT_ENV.extraCa]: settings.extraCa,
      },
    }),
  );

  const devices: Record<string, DeviceProcess> = {};
  await Promise.all(
    names.map(async (name, index) => {
      const child = children[index] as ChildProcess;
      const exited = new Promise<never>((_, fail) =>
        child.once("exit", (code) => fail(new Error(`device ${name} exited with ${code}`))),
      );
      const socket = await Promise.race([sockets.get(name) as Promise<Socket>, exited]);
      const pending = new Map<number, { done: (value: unknown) => void; fail: (error: Error) => void }>();
      createInterface({ input: socket }).on("line", (line) => {
        const reply = JSON.parse(line) as AgentReply & { hello?: string };
        if (reply.hello) return;
        const waiter = pending.get(reply.id);
        pending.delete(reply.id);
        if ("err" in reply) waiter?.fail(new Error(`${name}: ${reply.err}`));
        else waiter?.done(reply.ok);
      });
      exited.catch((error: Error) => pending.forEach((waiter) => waiter.fail(error)));
      let next = 0;
      devices[name] = {
        call: (method, ...args) =>
          new Promise((done, fail) => {
            const id = (next += 1);
            pending.set(id, { done: done as (value: unknown) => void, fail });
            socket.write(`${JSON.stringify({ id, method, args })}\n`);
          }),
        async stop() {
          if (child.exitCode !== null) return;
          const ended = new Promise<void>((done) => child.once("exit", () => done()));
          socket.write(`${JSON.stringify({ id: 0, method: "quit", args: [] })}\n`);
          // A device stuck in a call is ended rather than left behind.
          const timer = setTimeout(() => child.kill(), 20_000);
          await ended;
          clearTimeout(timer);
        },
      };
    }),
  );
  server.close();
  return devices;
}
