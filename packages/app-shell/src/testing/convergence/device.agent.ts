import { connect } from "node:net";
import { createInterface } from "node:readline";

import { it } from "vitest";

import { AGENT_ENV, type AgentReply, type AgentRequest } from "./agentProtocol";
import { DeviceAgent } from "./deviceAgent";

const env = (name: string): string => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

// A device process: it serves its agent's methods to the test over one loopback connection until told to stop.
it("serves one device until the test ends it", async () => {
  const agent = await DeviceAgent.start(
    { host: "localhost", port: Number(env(AGENT_ENV.imapPort)), password: env(AGENT_ENV.imapPassword) },
    env(AGENT_ENV.extraCa),
  );
  const socket = connect(Number(env(AGENT_ENV.controlPort)), "127.0.0.1");
  socket.write(`${JSON.stringify({ hello: env(AGENT_ENV.name) })}\n`);
  const methods = agent as unknown as Record<string, (...args: unknown[]) => unknown>;
  try {
    for await (const line of createInterface({ input: socket })) {
      const request = JSON.parse(line) as AgentRequest;
      if (request.method === "quit") break;
      let reply: AgentReply;
      try {
        const method = methods[request.method];
        if (typeof method !== "function") throw new Error(`no method ${request.method}`);
        reply = { id: request.id, ok: (await method.apply(agent, request.args)) ?? null };
      } catch (error) {
        reply = {
          id: request.id,
          err: error instanceof Error ? (error.stack ?? error.message) : String(error),
        };
      }
      socket.write(`${JSON.stringify(reply)}\n`);
    }
  } finally {
    socket.end();
    await agent.close();
  }
}, 600_000);
