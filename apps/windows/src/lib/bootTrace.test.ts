import { installHostTransport, invoke, type HostTransport } from "@corvanta/desktop-shared/platform/shell";
import { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";
import { afterEach, describe, expect, it, vi } from "vitest";

import { bootTrace } from "./bootTrace";

afterEach(() => vi.restoreAllMocks());

describe("start-up markers", () => {
  it("are numbered and written straight to the real runtime log, not to the console", async () => {
    const host = new HostHarness();
    installHostTransport(host);
    const info = vi.spyOn(console, "info");
    try {
      bootTrace("main() entered");
      bootTrace("rendering");
      const log = (await invoke<string>("read_runtime_log")).replace(/^\d+ /gm, "");
      expect(log).toBe("[js:info] [boot] 1. main() entered\n[js:info] [boot] 2. rendering\n");
      expect(info).not.toHaveBeenCalled();
    } finally {
      await host.close();
    }
  });

  it("go to the console when the host refuses them, still counting", async () => {
    const refusing: HostTransport = {
      invoke: () => Promise.reject("Command debug_log not found"),
      onEvent: () => undefined,
      onChannelMessage: () => undefined,
    };
    installHostTransport(refusing);
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    bootTrace("sentry armed");
    await vi.waitFor(() => expect(info).toHaveBeenCalledWith("[boot] 3. sentry armed"));
  });
});
