// @vitest-environment jsdom
import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import {
  registerEventSourceClient,
  type EventSourceClient,
  type EventSourceEvent,
  type EventSourceListener,
} from "@corvanta/core/platform/push/eventSourceClient";

import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { useVaultPush } from "./useVaultPush";
import { registerVaultPullAndApply } from "./vaultPullSeam";
import { listenForVaultPush } from "./vaultPushEvents";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const THIS_DEVICE = "device-b";
const store = () => useInboxStore.getState();

/** An event-stream client the test feeds frame by frame. */
class TestEventSourceClient implements EventSourceClient {
  readonly listeners = new Set<EventSourceListener>();
  addEventListener(listener: EventSourceListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
  emit(event: EventSourceEvent): void {
    this.listeners.forEach((listener) => listener(event));
  }
}

function account(id: string): StoredAccount {
  return {
    id,
    provider: "imap",
    email: `${id}@mail.test`,
    displayName: id,
    identities: [],
    tokens: { accessToken: "", refreshToken: "", expiresAt: new Date(0), scope: "", tokenType: "Bearer" },
    session: null,
  };
}

const vaultFrame = (data: unknown, fields: Partial<EventSourceEvent> = {}): EventSourceEvent => ({
  id: "gmail-push-sse",
  type: "vault",
  data: typeof data === "string" ? data : JSON.stringify(data),
  ...fields,
});

const added = (fields: Record<string, unknown> = {}) => ({
  provider: "corvanta",
  type: "account-added",
  accountId: "new-1",
  accountEmail: "new@mail.test",
  accountProvider: "imap",
  originDeviceLabel: "Ada's laptop",
  originDeviceId: "device-a",
  vaultVersion: 12,
  ...fields,
});

let client: TestEventSourceClient;
let pulls: number;
let stop: () => void;
let pullFails: boolean;

async function settle(): Promise<void> {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(Date.UTC(2026, 0, 5, 9));
  useInboxStore.setState(inboxStoreInitialState, true);
  client = new TestEventSourceClient();
  pulls = 0;
  pullFails = false;
  stop = listenForVaultPush(client, {
    deviceId: async () => THIS_DEVICE,
    pullAndApply: async () => {
      pulls += 1;
      if (pullFails) throw new Error("offline");
    },
  });
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("vault events on the backend's push stream", () => {
  it("queues an account another device added, under that device's label, and pulls", async () => {
    client.emit(vaultFrame(added()));
    await settle();
    expect(store().pendingRemoteAccountAdds).toEqual([
      {
        accountId: "new-1",
        accountEmail: "new@mail.test",
        accountProvider: "imap",
        originDeviceLabel: "Ada's laptop",
        receivedAt: Date.UTC(2026, 0, 5, 9),
      },
    ]);
    expect(pulls).toBe(1);
  });

  it.each<[string, unknown]>([
    ["no label", added({ originDeviceLabel: undefined })],
    ["an empty label", added({ originDeviceLabel: "" })],
  ])("names the origin \u201cAnother device\u201d for %s", async (_case, data) => {
    client.emit(vaultFrame(data));
    await settle();
    expect(store().pendingRemoteAccountAdds.map((entry) => entry.originDeviceLabel)).toEqual([
      "Another device",
    ]);
  });

  it("keeps the queued account when the pull after it fails", async () => {
    pullFails = true;
    client.emit(vaultFrame(added()));
    await settle();
    expect(store().pendingRemoteAccountAdds).toHaveLength(1);
  });

  it.each<[string, EventSourceEvent]>([
    ["this device's own addition", vaultFrame(added({ originDeviceId: THIS_DEVICE }))],
    ["an account already here", vaultFrame(added({ accountId: "here" }))],
    ["an addition without an address", vaultFrame(added({ accountEmail: undefined }))],
    ["an addition without a provider", vaultFrame(added({ accountProvider: 3 }))],
    ["unparseable data", vaultFrame("{not json")],
    ["data that is no object", vaultFrame("42")],
    ["no account id", vaultFrame(added({ accountId: undefined }))],
    ["an empty account id", vaultFrame(added({ accountId: "" }))],
    ["another kind of vault event", vaultFrame(added({ type: "settings-changed" }))],
    ["a mail wake-up on the same stream", vaultFrame(added(), { type: "mail" })],
    ["a vault frame of another stream", vaultFrame(added(), { id: "imap-idle" })],
  ])("ignores %s", async (_case, event) => {
    store().addLockedAccount(account("here"));
    client.emit(event);
    await settle();
    expect(store().pendingRemoteAccountAdds).toEqual([]);
    expect(pulls).toBe(0);
    expect(store().accounts.map((entry) => entry.account.id)).toEqual(["here"]);
  });

  it("removes an account deleted on another device, found by id or by provider and address", async () => {
    store().addLockedAccount(account("gone"));
    store().addLockedAccount({ ...account("renamed"), email: "Old@Mail.test" });
    store().addLockedAccount(account("stays"));
    client.emit(
      vaultFrame({ type: "account-deleted", accountId: "gone", deletedAt: "2026-01-05T09:00:00Z" }),
    );
    client.emit(
      vaultFrame({
        type: "account-deleted",
        accountId: "other-id",
        accountEmail: "old@mail.test",
        accountProvider: "imap",
      }),
    );
    await vi.waitFor(() => expect(store().accounts.map((entry) => entry.account.id)).toEqual(["stays"]));
    expect(
      store()
        .toasts.map((toast) => toast.message)
        .join(),
    ).toMatch(/from another device/);
    expect(pulls).toBe(0);
  });
});

describe("useVaultPush", () => {
  function Probe() {
    useVaultPush();
    return null;
  }

  it("listens while the shell is mounted, pulls through the registered vault, and stops at unmount", async () => {
    const shellClient = new TestEventSourceClient();
    registerEventSourceClient(shellClient);
    const applied: unknown[] = [];
    registerVaultPullAndApply({
      pull: async () => ({ vaultVersion: 3 }) as never,
      apply: async (payload) => void applied.push(payload),
      forceSnapshotOnNextPull: () => undefined,
    });
    const root = createRoot(document.createElement("div"));
    await act(async () => root.render(createElement(Probe)));
    expect(shellClient.listeners.size).toBe(1);

    shellClient.emit(vaultFrame(added({ originDeviceId: "device-a" })));
    await vi.waitFor(() => expect(applied).toEqual([{ vaultVersion: 3 }]));

    await act(async () => root.unmount());
    expect(shellClient.listeners.size).toBe(0);
  });
});
