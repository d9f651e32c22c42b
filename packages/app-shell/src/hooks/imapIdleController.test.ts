import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { IMAPAdapter } from "@corvanta/core/adapters/imap";

import { adapterOn, idlingServer, RefusingServer, ScriptedPower } from "../testing/imapIdleFakes";
import { type ImapIdleAccount, ImapIdleController } from "./imapIdleController";

let accounts = 0;
let controller: ImapIdleController | null = null;

function setUp(adapter: IMAPAdapter) {
  accounts += 1;
  const account: ImapIdleAccount = {
    id: `imap-${accounts}`,
    email: `me${accounts}@example.org`,
    provider: "imap",
    locked: false,
    adapter,
  };
  const power = new ScriptedPower();
  const setPushDisabled = vi.fn();
  const pullChanges = vi.fn();
  controller = new ImapIdleController({ power, setPushDisabled, pullChanges });
  controller.setAccounts([account]);
  return { account, power, setPushDisabled, pullChanges, controller };
}

beforeEach(() => {
  vi.useFakeTimers();
  RefusingServer.attempts = 0;
});

afterEach(() => {
  controller?.dispose();
  controller = null;
  vi.useRealTimers();
});

describe("ImapIdleController", () => {
  it("leaves an account to the poller after three failed connections, until its adapter is replaced", async () => {
    const { account, setPushDisabled, controller } = setUp(adapterOn(() => new RefusingServer()));
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(RefusingServer.attempts).toBe(3);
    expect(setPushDisabled).toHaveBeenCalledWith(account.id, true);

    // Remounting with the same adapter keeps the circuit open.
    controller.setAccounts([]);
    controller.setAccounts([account]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(RefusingServer.attempts).toBe(3);

    controller.setAccounts([{ ...account, adapter: adapterOn(() => new RefusingServer()) }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(RefusingServer.attempts).toBe(4);
  });

  it("stops on suspend and reconnects 10 s after resume, a newer suspend cancelling it", async () => {
    const connects = { count: 0 };
    const { power } = setUp(adapterOn(() => idlingServer(connects)));
    await vi.advanceTimersByTimeAsync(0);
    expect(connects.count).toBe(1);
    power.emit("suspend");
    power.emit("resume");
    await vi.advanceTimersByTimeAsync(5_000);
    power.emit("offline");
    await vi.advanceTimersByTimeAsync(20_000);
    expect(connects.count).toBe(1);
    power.emit("online");
    await vi.advanceTimersByTimeAsync(9_999);
    expect(connects.count).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(connects.count).toBe(2);
  });

  it("starts no loop for a locked account or one of another provider", async () => {
    const connects = { count: 0 };
    const { controller, account } = setUp(adapterOn(() => idlingServer(connects)));
    controller.setAccounts([
      { ...account, id: "locked", locked: true },
      { ...account, id: "jmap", provider: "jmap" },
    ]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(connects.count).toBe(1);
  });
});
