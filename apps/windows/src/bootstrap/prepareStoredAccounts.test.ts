import { registerStartupStep } from "@corvanta/app-shell/startup/startupSteps";
import { storedAccount } from "@corvanta/app-shell/testing/bootstrapFixtures";
import { makeTokenStore } from "@corvanta/core/platform/tokenStore/tokenStoreRegistry";
import { InMemorySecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { ManualClock } from "@corvanta/core/testing/manualClock";
import { afterEach, describe, expect, it, vi } from "vitest";

import { prepareStoredAccounts } from "./prepareStoredAccounts";

const secretTokens = {
  accessToken: "tok-SECRET",
  refreshToken: "ref-SECRET",
  expiresAt: new Date(0),
  scope: "",
  tokenType: "Bearer",
};
const accounts = [
  storedAccount("f", "fastmail", { session: { apiUrl: "https://jmap.example" }, tokens: secretTokens }),
];
const tokens = makeTokenStore(new InMemorySecretStorage());

afterEach(() => vi.restoreAllMocks());

describe("the backend token pre-warm", () => {
  it("goes on after 750 ms without waiting, and a late failure is only logged", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const info = vi.spyOn(console, "info").mockImplementation(() => undefined);
    const clock = new ManualClock();
    let fail!: (error: Error) => void;
    registerStartupStep("backendTokenPrewarm", () => new Promise((_resolve, reject) => (fail = reject)));
    const loadAll = vi.spyOn(tokens, "loadAll");

    const prepared = prepareStoredAccounts(accounts, clock);
    await Promise.resolve();
    clock.advance(749);
    await Promise.resolve();
    clock.advance(1);
    expect(await prepared).toBe(accounts);
    expect(warn).toHaveBeenCalledWith(
      "[bootstrapWindows] backend prewarm timed out; adapters will refresh on demand",
    );
    expect(loadAll).not.toHaveBeenCalled();

    fail(new Error("backend down"));
    await vi.waitFor(() =>
      expect(warn).toHaveBeenLastCalledWith(
        "[bootstrapWindows] deferred proactiveBackendRefreshIfStale failed (non-fatal); adapters will refresh on-demand via the 401 path:",
        expect.any(Error),
      ),
    );
    const phases = info.mock.calls.map(([, data]) => (data as { phase: string }).phase);
    expect(phases).toEqual(["pre-prewarm"]);
    expect(JSON.stringify(info.mock.calls)).not.toContain('accessToken":"');
  });

  it("reloads the accounts after a pre-warm in time", async () => {
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    const reloaded = [storedAccount("f", "fastmail")];
    registerStartupStep("backendTokenPrewarm", async () => undefined);
    vi.spyOn(tokens, "loadAll").mockResolvedValue(reloaded);
    expect(await prepareStoredAccounts(accounts, new ManualClock())).toBe(reloaded);
    expect(vi.mocked(console.info).mock.calls.map(([, data]) => (data as { phase: string }).phase)).toEqual([
      "pre-prewarm",
      "post-prewarm",
    ]);
  });
});
