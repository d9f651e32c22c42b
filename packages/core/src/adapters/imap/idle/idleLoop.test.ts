import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { AdapterError } from "../../adapterError";
import type { ImapIdleEvent, ImapIdleHandle } from "../idle";
import { type IdleClient, IdleLoop, type IdleLoopOptions } from "./idleLoop";
import { backoffScheduleMs } from "./reconnect";

/** A client whose IDLE the test drives: events, a dropped connection, what the loop asked. */
class ScriptedClient implements IdleClient {
  idles = 0;
  stops = 0;
  loggedOut = false;
  private closeListeners: Array<(reason: string) => void> = [];
  private subscribers: Array<(event: ImapIdleEvent) => void> = [];
  private idling = false;

  constructor(private readonly capabilities: string[] = ["IDLE"]) {}

  hasCapability(name: string): boolean {
    return this.capabilities.includes(name);
  }

  async startIdle(): Promise<ImapIdleHandle> {
    this.idles += 1;
    this.idling = true;
    return {
      onEvent: (callback) => {
        this.subscribers.push(callback);
        return () => (this.subscribers = this.subscribers.filter((each) => each !== callback));
      },
      stop: async () => {
        this.stops += 1;
        this.idling = false;
      },
      isIdling: () => this.idling,
    };
  }

  onConnectionClose(callback: (reason: string) => void): () => void {
    this.closeListeners.push(callback);
    return () => (this.closeListeners = this.closeListeners.filter((each) => each !== callback));
  }

  async logout(): Promise<void> {
    this.loggedOut = true;
  }

  emit(event: ImapIdleEvent): void {
    for (const subscriber of [...this.subscribers]) subscriber(event);
  }

  drop(): void {
    for (const listener of [...this.closeListeners]) listener("connection closed");
  }
}

let loop: IdleLoop | null = null;

function startLoop(options: Partial<IdleLoopOptions> & Pick<IdleLoopOptions, "connect">) {
  const onChange = vi.fn();
  const onError = vi.fn<(error: AdapterError) => void>();
  loop = new IdleLoop({ accountId: "a1", mailbox: "INBOX", onChange, onError, ...options });
  loop.start();
  return { loop, onChange, onError };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  loop?.stop();
  loop = null;
  vi.useRealTimers();
});

describe("IdleLoop", () => {
  it("turns a burst of events into one change 500 ms after the last", async () => {
    const client = new ScriptedClient();
    const { onChange } = startLoop({ connect: async () => client });
    await vi.advanceTimersByTimeAsync(0);
    client.emit({ kind: "exists", count: 1 });
    await vi.advanceTimersByTimeAsync(300);
    client.emit({ kind: "expunge", seq: 1 });
    client.emit({ kind: "fetch", seq: 1, fields: {} });
    await vi.advanceTimersByTimeAsync(499);
    expect(onChange).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it("renews IDLE on the same connection every 28 minutes", async () => {
    const client = new ScriptedClient();
    let connects = 0;
    startLoop({
      connect: async () => {
        connects += 1;
        return client;
      },
    });
    await vi.advanceTimersByTimeAsync(28 * 60_000 * 2 + 1);
    expect(client.idles).toBe(3);
    expect(client.stops).toBe(2);
    expect(connects).toBe(1);
  });

  it("polls about every 5 minutes where the server has no IDLE", async () => {
    const client = new ScriptedClient([]);
    const { onChange } = startLoop({ connect: async () => client });
    await vi.advanceTimersByTimeAsync(5 * 60_000 - 15_000 - 1);
    expect(onChange).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(30_001);
    expect(onChange).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5 * 60_000 * 3);
    expect(onChange.mock.calls.length).toBeGreaterThanOrEqual(3);
    expect(onChange.mock.calls.length).toBeLessThanOrEqual(4);
    expect(client.loggedOut).toBe(true);
  });

  it("reconnects with back-off after failures and reports one outage until IDLE runs again", async () => {
    let failures = 3;
    const clients: ScriptedClient[] = [];
    const { onError } = startLoop({
      connect: async () => {
        if (failures-- > 0) throw new Error("IMAP connection closed");
        const client = new ScriptedClient();
        clients.push(client);
        return client;
      },
      random: () => 0.5,
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(onError).toHaveBeenCalledTimes(1);
    expect(onError.mock.calls[0]?.[0]).toMatchObject({ category: "transient", provider: "imap" });
    await vi.advanceTimersByTimeAsync(backoffScheduleMs(0) + backoffScheduleMs(1) + backoffScheduleMs(2));
    expect(clients).toHaveLength(1);
    expect(onError).toHaveBeenCalledTimes(1);

    // A dropped connection is a new outage.
    clients[0]?.drop();
    await vi.advanceTimersByTimeAsync(0);
    failures = 1;
    await vi.advanceTimersByTimeAsync(backoffScheduleMs(0));
    expect(onError).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(backoffScheduleMs(1));
    expect(clients).toHaveLength(2);
  });

  it("stops: no more changes, the handle ended and the client logged out", async () => {
    const client = new ScriptedClient();
    const { loop, onChange } = startLoop({ connect: async () => client });
    await vi.advanceTimersByTimeAsync(0);
    client.emit({ kind: "exists", count: 2 });
    loop.stop();
    await vi.advanceTimersByTimeAsync(60 * 60_000);
    expect(onChange).not.toHaveBeenCalled();
    expect(client.stops).toBe(1);
    expect(client.loggedOut).toBe(true);
    expect(loop.isRunning()).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it.each([
    [0, 1_000],
    [3, 8_000],
    [5, 30_000],
    [10, 30_000],
  ])("backs off attempt %i by %i ms", (attempt, ms) => {
    expect(backoffScheduleMs(attempt)).toBe(ms);
  });
});
