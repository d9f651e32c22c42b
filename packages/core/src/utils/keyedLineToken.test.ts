import { describe, expect, it, vi } from "vitest";

import { KeyedLineToken } from "./keyedLineToken";

function deferred<T>() {
  let resolve: (value: T) => void = () => {};
  let reject: (err: unknown) => void = () => {};
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("KeyedLineToken", () => {
  it("runs once for concurrent callers of a key and again after it settles", async () => {
    const token = new KeyedLineToken<string>();
    const gate = deferred<number>();
    const fn = vi.fn(() => gate.promise);
    const first = token.run("a", fn);
    const second = token.run("a", fn);
    expect(token.inflightCount).toBe(1);
    gate.resolve(1);
    expect(await Promise.all([first, second])).toEqual([1, 1]);
    expect(token.inflightCount).toBe(0);
    await token.run("a", () => Promise.resolve(2));
    expect(fn).toHaveBeenCalledTimes(1);
  });

  it("runs different keys side by side", async () => {
    const token = new KeyedLineToken<string>();
    const results = await Promise.all([token.run("a", async () => "A"), token.run("b", async () => "B")]);
    expect(results).toEqual(["A", "B"]);
  });

  it("gives every waiter the same failure and frees the key", async () => {
    const token = new KeyedLineToken<string>();
    const gate = deferred<never>();
    const waiters = [token.run("a", () => gate.promise), token.run("a", () => gate.promise)];
    gate.reject(new Error("down"));
    for (const waiter of waiters) await expect(waiter).rejects.toThrow("down");
    expect(token.inflightCount).toBe(0);
  });

  it("turns a synchronous throw into a rejection", async () => {
    const token = new KeyedLineToken<number>();
    const run = () =>
      token.run(1, () => {
        throw new Error("sync");
      });
    expect(run).not.toThrow();
    await expect(run()).rejects.toThrow("sync");
    expect(token.inflightCount).toBe(0);
  });
});
