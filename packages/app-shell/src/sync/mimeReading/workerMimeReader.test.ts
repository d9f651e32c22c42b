import { describe, expect, it, vi } from "vitest";

import type { MimeReadAnswer, MimeReadRequest, MimeWorker } from "./workerMimeReader";
import { createWorkerMimeReader } from "./workerMimeReader";

const message = (text: string) => `Subject: x\r\nContent-Type: text/plain\r\n\r\n${text}\r\n`;

/** A worker whose answers the test sends, in any order. */
class FakeWorker implements MimeWorker {
  readonly requests: MimeReadRequest[] = [];
  terminated = false;
  private readonly listeners: {
    message: ((event: { data: unknown }) => void)[];
    error: ((event: { message?: string }) => void)[];
  } = {
    message: [],
    error: [],
  };
  postMessage(request: MimeReadRequest): void {
    this.requests.push(request);
  }
  addEventListener(type: "message" | "error", listener: (event: never) => void): void {
    this.listeners[type].push(listener as never);
  }
  terminate(): void {
    this.terminated = true;
  }
  answer(answer: MimeReadAnswer): void {
    for (const listener of this.listeners.message) listener({ data: answer });
  }
  fail(why: string): void {
    for (const listener of this.listeners.error) listener({ message: why });
  }
}

describe("reading messages on a worker", () => {
  it("gives each read its own answer, in whatever order they come, from one worker", async () => {
    const worker = new FakeWorker();
    const spawn = vi.fn(() => worker);
    const read = createWorkerMimeReader(spawn);
    const first = read(message("one"));
    const second = read(message("two"));
    const [a, b] = worker.requests;
    worker.answer({ id: b?.id ?? 0, bodies: { text: "two" } });
    worker.answer({ id: a?.id ?? 0, error: "broken part" });
    await expect(second).resolves.toEqual({ text: "two" });
    await expect(first).rejects.toThrow("broken part");
    expect(spawn).toHaveBeenCalledTimes(1);
  });

  it("reads on this thread when the worker cannot start, and does not try again", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const spawn = vi.fn((): MimeWorker => {
      throw new Error("no workers here");
    });
    const read = createWorkerMimeReader(spawn);
    await expect(read(message("here"))).resolves.toMatchObject({ text: "here\n" });
    await expect(read(message("again"))).resolves.toMatchObject({ text: "again\n" });
    expect(spawn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("could not start (no workers here)"));
    warn.mockRestore();
  });

  it("reads what the worker held, and all later messages, on this thread once it dies", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const worker = new FakeWorker();
    const read = createWorkerMimeReader(() => worker);
    const held = read(message("held"));
    worker.fail("out of memory");
    await expect(held).resolves.toMatchObject({ text: "held\n" });
    await expect(read(message("later"))).resolves.toMatchObject({ text: "later\n" });
    expect(worker.requests).toHaveLength(1);
    expect(worker.terminated).toBe(true);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("failed: out of memory"));
    warn.mockRestore();
  });
});
