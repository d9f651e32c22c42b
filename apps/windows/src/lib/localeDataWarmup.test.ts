import { afterEach, describe, expect, it, vi } from "vitest";

import { warmLocaleDataOffThread } from "./localeDataWarmup";

/** A worker that records its ending; `emit` plays one of its events. */
class RecordingWorker extends EventTarget {
  terminated = 0;
  terminate(): void {
    this.terminated += 1;
  }
  emit(type: "message" | "error"): void {
    this.dispatchEvent(new Event(type));
  }
}

afterEach(() => vi.unstubAllGlobals());

describe("the locale data warm-up", () => {
  it.each(["message", "error"] as const)("ends its worker once, on the first %s", (type) => {
    vi.stubGlobal("Worker", RecordingWorker);
    const worker = new RecordingWorker();
    warmLocaleDataOffThread(() => worker as unknown as Worker);
    expect(worker.terminated).toBe(0);
    worker.emit(type);
    worker.emit("message");
    worker.emit("error");
    expect(worker.terminated).toBe(1);
  });

  it("leaves start-up going when workers are missing or refused", () => {
    const spawn = vi.fn(() => {
      throw new DOMException("refused by the security policy", "SecurityError");
    });
    vi.stubGlobal("Worker", undefined);
    expect(() => warmLocaleDataOffThread(spawn)).not.toThrow();
    expect(spawn).not.toHaveBeenCalled();
    vi.stubGlobal("Worker", RecordingWorker);
    expect(() => warmLocaleDataOffThread(spawn)).not.toThrow();
    expect(spawn).toHaveBeenCalledOnce();
  });
});
