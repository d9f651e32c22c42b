import { afterEach, describe, expect, it, vi } from "vitest";

import { AbortError } from "@corvanta/core/adapters/abort";
import { AdapterError } from "@corvanta/core/adapters/adapterError";
import type { StoredAccount } from "@corvanta/core/models/storedAccount";
import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import type { TokenStore } from "@corvanta/core/platform/tokenStore/tokenStore";
import { FetchTimeoutError } from "@corvanta/core/utils/fetchWithTimeout";

import {
  makeOnAdapterAuthEvent,
  registerAdapterAccountFlags,
  type AdapterAccountFlags,
} from "./adapterAuthEvents";
import { asJmapProxyAdapterError } from "./asJmapProxyAdapterError";

function recordingFlags() {
  const calls: string[] = [];
  const flags: AdapterAccountFlags = {
    clearPushDisabled: (id) => calls.push(`push-enabled ${id}`),
    setNeedsReconnect: (id, value) => calls.push(`needs-reconnect ${id} ${value}`),
    updateAccountMetadata: (account) => calls.push(`metadata ${account.id} ${account.email}`),
  };
  registerAdapterAccountFlags(flags);
  return calls;
}

const storeWith = (loadAll: () => Promise<StoredAccount[]>) => () => ({ loadAll }) as unknown as TokenStore;

afterEach(() => resetLogSink());

describe("makeOnAdapterAuthEvent", () => {
  it("a refresh clears both flags and publishes the freshly stored account", async () => {
    const calls = recordingFlags();
    const fresh = { id: "a1", email: "new@example.org" } as StoredAccount;
    makeOnAdapterAuthEvent(storeWith(async () => [fresh]))("a1", "refreshed");
    await vi.waitFor(() => expect(calls).toHaveLength(3));
    expect(calls).toEqual(["push-enabled a1", "needs-reconnect a1 false", "metadata a1 new@example.org"]);
  });

  it("a failed re-read after a refresh is logged, never thrown", async () => {
    const calls = recordingFlags();
    const lines: string[] = [];
    setLogSink((_level, _ns, message) => lines.push(message));
    makeOnAdapterAuthEvent(storeWith(async () => Promise.reject(new Error("locked store"))))(
      "a1",
      "refreshed",
    );
    await vi.waitFor(() =>
      expect(lines).toEqual(["[onAuthEvent] tokenStore re-read failed for a1: locked store"]),
    );
    expect(calls).toEqual(["push-enabled a1", "needs-reconnect a1 false"]);
  });

  it.each([
    ["poisoned_bearer", ["needs-reconnect a1 true"]],
    ["invalid_grant", []],
  ] as const)("%s", (kind, expected) => {
    const calls = recordingFlags();
    makeOnAdapterAuthEvent(storeWith(async () => []))("a1", kind);
    expect(calls).toEqual(expected);
  });
});

describe("asJmapProxyAdapterError", () => {
  it.each<[string, unknown, string, string]>([
    ["an adapter error passes", new AdapterError("quota", "slow down"), "quota", "slow down"],
    [
      "a deadline is transient",
      new FetchTimeoutError(20_000, "https://x/jmap"),
      "transient",
      "label: fetch timed out after 20000ms: https://x/jmap",
    ],
    ["an abort", new AbortError(), "aborted", "label: aborted by caller"],
    [
      "anything else is categorised",
      new TypeError("NetworkError when attempting to fetch"),
      "offline",
      "NetworkError when attempting to fetch",
    ],
  ])("%s", (_case, error, category, message) => {
    expect(asJmapProxyAdapterError(error, "label")).toMatchObject({ category, message });
  });
});
