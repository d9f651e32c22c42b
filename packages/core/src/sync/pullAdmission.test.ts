import { describe, expect, it } from "vitest";

import { defined } from "../testing/defined";
import { ManualClock } from "../testing/manualClock";
import { PullAdmission } from "./pullAdmission";

/** Pulls that stay running until the test ends them. */
function harness(options: { admits?: () => boolean } = {}) {
  const clock = new ManualClock();
  const runs: { startedAt: number; finish: () => void }[] = [];
  let bootstrap: Promise<void> | undefined;
  let stopped = false;
  const admission = new PullAdmission({
    clock,
    admits: () => Promise.resolve(options.admits?.() ?? true),
    runningBootstrap: () => bootstrap,
    run: () =>
      new Promise<void>((resolve) => {
        runs.push({ startedAt: clock.now(), finish: resolve });
      }),
    isStopped: () => stopped,
  });
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return {
    clock,
    runs,
    admission,
    settle,
    setBootstrap: (promise: Promise<void> | undefined) => (bootstrap = promise),
    stop: () => {
      stopped = true;
      admission.stop();
    },
    async finishAll() {
      for (const run of runs) run.finish();
      await settle();
    },
  };
}

const run = (h: ReturnType<typeof harness>, at: number) => defined(h.runs[at], `run ${at}`);

describe("PullAdmission", () => {
  it("collapses ten requests during a pull into exactly one follow-up, started after the first ends", async () => {
    const h = harness();
    const first = h.admission.request("a");
    await h.settle();
    const waiting = Array.from({ length: 10 }, () => h.admission.request("a"));
    await h.settle();
    expect(h.runs).toHaveLength(1);
    run(h, 0).finish();
    await Promise.all([first, ...waiting]);
    h.clock.advance(0);
    await h.settle();
    expect(h.runs).toHaveLength(2);
    await h.finishAll();
    h.clock.advance(1000);
    await h.settle();
    expect(h.runs).toHaveLength(2);
  });

  it("parks the seventh start of a minute and runs it once when the oldest start leaves the window", async () => {
    const h = harness();
    for (let i = 0; i < 6; i++) {
      const pull = h.admission.request("a");
      await h.settle();
      run(h, i).finish();
      await pull;
      h.clock.advance(1);
    }
    const startedAt = run(h, 0).startedAt;
    // Parked requests resolve at once and are never lost.
    await h.admission.request("a");
    await h.admission.request("a");
    expect(h.runs).toHaveLength(6);
    h.clock.advance(startedAt + 60_000 - h.clock.now());
    await h.settle();
    expect(h.runs).toHaveLength(6);
    h.clock.advance(1);
    await h.settle();
    expect(h.runs).toHaveLength(7);
    expect(run(h, 6).startedAt - startedAt).toBe(60_001);
    await h.finishAll();
  });

  it("lets accounts pull in parallel and turns gated requests away", async () => {
    let open = true;
    const h = harness({ admits: () => open });
    void h.admission.request("a");
    void h.admission.request("b");
    await h.settle();
    expect(h.runs).toHaveLength(2);
    open = false;
    await h.finishAll();
    await h.admission.request("c");
    expect(h.runs).toHaveLength(2);
  });

  it("waits for a running bootstrap, even a failing one, before it starts", async () => {
    const h = harness();
    let fail!: (error: Error) => void;
    h.setBootstrap(new Promise<void>((_, reject) => (fail = reject)));
    void h.admission.request("a");
    await h.settle();
    expect(h.runs).toHaveLength(0);
    fail(new Error("bootstrap failed"));
    await h.settle();
    expect(h.runs).toHaveLength(1);
    await h.finishAll();
  });

  it("starts nothing after stop, not even the follow-up or a parked pull", async () => {
    const h = harness();
    for (let i = 0; i < 6; i++) {
      const pull = h.admission.request("a");
      await h.settle();
      run(h, i).finish();
      await pull;
    }
    await h.admission.request("a");
    expect(h.clock.pendingTimers).toBe(1);
    h.stop();
    expect(h.clock.pendingTimers).toBe(0);
    h.clock.advance(120_000);
    await h.admission.request("a");
    await h.settle();
    expect(h.runs).toHaveLength(6);
  });
});
