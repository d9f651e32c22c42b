import { describe, expect, it } from "vitest";

import { inThreadFlagTurn } from "./localFlagWrites";

/** A task that records its start and ends when told to (or fails). */
function gated(log: string[], name: string) {
  let open: (fail: boolean) => void = () => undefined;
  const task = () =>
    new Promise<string>((resolve, reject) => {
      log.push(`${name} starts`);
      open = (fail) => (fail ? reject(new Error(name)) : resolve(name));
    });
  return { task, end: (fail = false) => open(fail) };
}

const turnOver = () => new Promise((settle) => setTimeout(settle, 0));

describe("thread flag turns", () => {
  it.each([
    { name: "the same message waits", first: ["a1", ["m1", "m2"]], second: ["a1", ["m2"]], waits: true },
    { name: "another message does not", first: ["a1", ["m1"]], second: ["a1", ["m2"]], waits: false },
    { name: "another account does not", first: ["a1", ["m1"]], second: ["a2", ["m1"]], waits: false },
  ] as const)("$name", async ({ first, second, waits }) => {
    const log: string[] = [];
    const one = gated(log, "one");
    const two = gated(log, "two");
    const ran = [inThreadFlagTurn(first[0], first[1], one.task)];
    ran.push(inThreadFlagTurn(second[0], second[1], two.task));
    await turnOver();
    expect(log).toEqual(waits ? ["one starts"] : ["one starts", "two starts"]);
    one.end();
    await turnOver();
    expect(log).toEqual(["one starts", "two starts"]);
    two.end();
    await expect(Promise.all(ran)).resolves.toEqual(["one", "two"]);
  });

  it("gives a failure to its own caller and lets the next turn run", async () => {
    const log: string[] = [];
    const one = gated(log, "one");
    const two = gated(log, "two");
    const failed = inThreadFlagTurn("a1", ["m1"], one.task);
    const next = inThreadFlagTurn("a1", ["m1"], two.task);
    await turnOver();
    one.end(true);
    await expect(failed).rejects.toThrow("one");
    await turnOver();
    two.end();
    await expect(next).resolves.toBe("two");
    expect(log).toEqual(["one starts", "two starts"]);
  });
});
