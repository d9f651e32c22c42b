// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { nullPowerEvents, registerPowerEvents } from "@corvanta/core/platform/powerEvents";
import type { FakeImapServer } from "@corvanta/core/testing/fakeImapServer";

import { adapterOn, idlingServer, ScriptedPower } from "../testing/imapIdleFakes";
import type { ImapIdleAccount } from "./imapIdleController";
import { registerImapIdleSources, useImapIdle } from "./useImapIdle";

let power: ScriptedPower;
let servers: FakeImapServer[];
let accounts: ImapIdleAccount[];
let listeners: Set<() => void>;
let pulls: string[];
let pushDisabled: Array<[string, boolean]>;

function Shell() {
  useImapIdle();
  return null;
}

function imapAccount(id: string, extra: Partial<ImapIdleAccount> = {}): ImapIdleAccount {
  const connects = { count: 0 };
  return {
    id,
    email: `${id}@example.org`,
    provider: "imap",
    locked: false,
    adapter: adapterOn(() => {
      const server = idlingServer(connects);
      servers.push(server);
      return server;
    }),
    ...extra,
  };
}

/** The inbox store's accounts change: every subscriber hears of it. */
function setAccounts(next: ImapIdleAccount[]): void {
  accounts = next;
  for (const listener of listeners) listener();
}

const idling = () =>
  servers.filter((server) => !server.closed && server.commands.some((c) => /IDLE/.test(c)));

beforeEach(() => {
  vi.useFakeTimers();
  servers = [];
  accounts = [];
  listeners = new Set();
  pulls = [];
  pushDisabled = [];
  power = new ScriptedPower();
  registerPowerEvents({ ...nullPowerEvents, on: power.on });
  registerImapIdleSources({
    getAccounts: () => accounts,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    pullChanges: (accountId) => void pulls.push(accountId),
    setPushDisabled: (accountId, disabled) => void pushDisabled.push([accountId, disabled]),
  });
});

afterEach(() => {
  registerPowerEvents(nullPowerEvents);
  vi.useRealTimers();
});

// Registered after the clean-up above, so the root is unmounted before it runs.
const dom = reactRootPerTest();

describe("useImapIdle", () => {
  it("idles on every unlocked IMAP account while mounted and releases every loop on unmount", async () => {
    accounts = [
      imapAccount("work"),
      imapAccount("locked", { locked: true }),
      imapAccount("other", { provider: "jmap" }),
    ];
    act(() => dom.root.render(<Shell />));
    await vi.advanceTimersByTimeAsync(0);
    expect(servers).toHaveLength(1);
    expect(idling()).toHaveLength(1);

    act(() => dom.root.unmount());
    await vi.advanceTimersByTimeAsync(0);
    expect(servers.every((server) => server.closed)).toBe(true);
    expect(listeners.size).toBe(0);
    // No power event reaches it any more: a resume after unmount opens nothing.
    power.emit("resume");
    await vi.advanceTimersByTimeAsync(60_000);
    expect(servers).toHaveLength(1);
  });

  it("follows the store's accounts: an added account gets a loop, a removed one loses it", async () => {
    act(() => dom.root.render(<Shell />));
    await vi.advanceTimersByTimeAsync(0);
    expect(servers).toHaveLength(0);

    const work = imapAccount("work");
    setAccounts([work]);
    await vi.advanceTimersByTimeAsync(0);
    expect(idling()).toHaveLength(1);

    setAccounts([work, imapAccount("home")]);
    await vi.advanceTimersByTimeAsync(0);
    expect(idling()).toHaveLength(2);

    setAccounts([{ ...work, locked: true }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(idling()).toHaveLength(0);
  });

  it("asks the engine to pull and clears the push-disabled flag when the server announces mail", async () => {
    accounts = [imapAccount("work")];
    act(() => dom.root.render(<Shell />));
    await vi.advanceTimersByTimeAsync(0);
    const [server] = idling();
    server?.send("* 4 EXISTS\r\n");
    await vi.advanceTimersByTimeAsync(1_000);
    expect(pulls).toEqual(["work"]);
    expect(pushDisabled).toEqual([["work", false]]);
  });
});
