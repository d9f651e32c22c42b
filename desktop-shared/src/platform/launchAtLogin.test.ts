import { afterEach, describe, expect, it, vi } from "vitest";

import { getLaunchAtLogin } from "@corvanta/app-shell/services/launchAtLogin";

import { registerDesktopLaunchAtLogin } from "./launchAtLogin";
import { installHostTransport } from "./shell";

const OPTIONS = {
  isEnabledCommand: "win_autostart_is_enabled",
  setEnabledCommand: "win_autostart_set_enabled",
  warnPrefix: "win_autostart_set_enabled",
};

/** A host recording commands; `failing` names one that is refused. */
function host(answers: Record<string, unknown> = {}, failing?: string) {
  const calls: string[] = [];
  installHostTransport({
    invoke: async (command, argsJson) => {
      calls.push(`${command} ${argsJson}`);
      if (command === failing) throw "refused";
      return JSON.stringify(answers[command] ?? null);
    },
    onEvent: () => undefined,
    onChannelMessage: () => undefined,
  });
  return calls;
}

const storage = (settings: unknown) => ({
  getItem: () => (settings === undefined ? null : JSON.stringify(settings)),
});
const settle = () => new Promise((done) => setTimeout(done, 0));

afterEach(() => vi.restoreAllMocks());

describe("launch at login on the desktop", () => {
  it.each([
    [{ launchAtLoginEnabled: true }, ['win_autostart_set_enabled {"enabled":true}']],
    [{ launchAtLoginEnabled: false }, ['win_autostart_set_enabled {"enabled":false}']],
    [{ launchAtLoginEnabled: "yes" }, []],
    [{}, []],
    [undefined, []],
  ])("applies the stored %j again at start: %j", async (settings, calls) => {
    const recorded = host();
    registerDesktopLaunchAtLogin(OPTIONS, storage(settings));
    await settle();
    expect(recorded).toEqual(calls);
  });

  it("answers false when the host cannot say, and warns and refuses when setting fails", async () => {
    host({}, "win_autostart_is_enabled");
    registerDesktopLaunchAtLogin(OPTIONS, storage(undefined));
    const service = getLaunchAtLogin();
    expect(await service?.isEnabled()).toBe(false);

    host({ win_autostart_is_enabled: true }, "win_autostart_set_enabled");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await service?.isEnabled()).toBe(true);
    await expect(service?.setEnabled(true)).rejects.toBe("refused");
    expect(warn).toHaveBeenCalledWith("[launchAtLogin] win_autostart_set_enabled failed:", "refused");
  });
});
