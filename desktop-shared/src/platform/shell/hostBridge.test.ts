import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { HostHarness } from "../../testing/hostHarness";

import { Channel, installHostTransport, invoke } from "./hostBridge";

let host: HostHarness;

beforeEach(() => {
  host = new HostHarness();
  installHostTransport(host);
});

afterEach(async () => {
  await host.close();
});

describe("invoke against the real host commands", () => {
  it("resolves with the command's value", async () => {
    await expect(invoke("cancel_notification", { emailId: "m-1" })).resolves.toBeNull();
  });

  it.each([
    [
      "a missing argument",
      "cancel_notification",
      {},
      "invalid args `emailId` for command `cancel_notification`: command cancel_notification missing required key emailId",
    ],
    [
      "an ill-typed argument",
      "cancel_notification",
      { emailId: ["m-1"] },
      "invalid args `emailId` for command `cancel_notification`: invalid type: sequence, expected a string",
    ],
    ["an unknown command", "cancel_notificaton", {}, "Command cancel_notificaton not found"],
  ])("rejects %s with the host's error text", async (_case, command, args, message) => {
    await expect(invoke(command, args)).rejects.toBe(message);
  });

  it("settles many calls in flight, each with its own answer", async () => {
    const calls = Array.from({ length: 50 }, (_, i) =>
      i % 2 ? invoke("cancel_notification", { emailId: `m-${i}` }) : invoke("cancel_notification", {}),
    );
    const settled = await Promise.allSettled(calls);
    settled.forEach((result, i) => expect(result.status).toBe(i % 2 ? "fulfilled" : "rejected"));
  });

  it("carries text with tabs, line breaks, quotes and braces both ways unchanged", async () => {
    const path = await invoke<string>("corvanta_data_path", { filename: "echo.db" });
    await invoke("db_open", { path });
    const text = 'a\tb\nc"}\\ \u00e9\u{1F600} ,"ok":';
    await expect(invoke("db_query", { path, sql: "SELECT ? AS v", params: [text] })).resolves.toEqual([
      { v: text },
    ]);
  });

  it("keeps serving after a malformed request line", async () => {
    host.sendRaw("{not json");
    await expect(invoke("cancel_notification", { emailId: "after" })).resolves.toBeNull();
  });

  it("ends the host with exit code 0 on quit, after answering", async () => {
    await expect(invoke("menubar_quit")).resolves.toBeNull();
    await expect(host.exitCode()).resolves.toBe(0);
  });
});

describe("channels", () => {
  it("cross the bridge as {__channel: id} and are told apart", () => {
    const first = new Channel<unknown>(() => undefined);
    const second = new Channel<unknown>(() => undefined);
    expect(JSON.parse(JSON.stringify({ onEvent: first }))).toEqual({ onEvent: { __channel: first.id } });
    expect(second.id).not.toBe(first.id);
    first.close();
    second.close();
  });
});
