import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { FakeAuthBackend } from "../../testing/fakeAuthBackend";
import type { FakeAnswer } from "../../testing/fakeBackend";
import { listBackendAccountIds } from "./backendAccounts";
import { resetAllBreakers } from "./breaker";
import { registerDeviceIdProvider } from "./deviceId";
import { registerSessionControl } from "./sessionControl";

const ADA = "ada@example.org";
const DEVICE_B = "0b9d0d8e-7a51-4f5e-9a11-2c4f6b8e1d30";
let backend: FakeAuthBackend;
let token: string;

beforeAll(async () => {
  backend = await new FakeAuthBackend().start();
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
  registerDeviceIdProvider(async () => DEVICE_B);
  registerSessionControl({
    authStatus: () => "signed-in",
    signOut: () => undefined,
    hydrate: () => undefined,
  });
});
afterAll(async () => {
  await backend.stop();
  vi.unstubAllEnvs();
});
beforeEach(() => {
  resetAllBreakers();
  backend.answers.clear();
  backend.vault.registry.clear();
  backend.accountRoutes.failingDevices.clear();
  backend.addAccount(ADA, "pw");
  backend.addAccount("bob@example.org", "pw");
  token = backend.openSession(ADA);
});

describe("listBackendAccountIds", () => {
  it("lists the user's registered accounts, those the backend registered itself included, and no one else's", async () => {
    backend.vault.registry.set("imap-1", { owner: ADA, provider: "imap", email: "ada@mail.test" });
    backend.vault.registry.set("bob-1", {
      owner: "bob@example.org",
      provider: "imap",
      email: "bob@mail.test",
    });
    backend.accountRoutes.registerByBackend(ADA, { id: "g-1", provider: "google", email: "Ada@Gmail.test" });

    const summary = await listBackendAccountIds({ sessionToken: token });

    expect([...(summary?.ids ?? [])].sort()).toEqual(["g-1", "imap-1"]);
    expect(summary?.accounts).toContainEqual({ id: "g-1", provider: "google", email: "ada@gmail.test" });
    const [request] = backend.received.filter((r) => r.url === "/api/accounts");
    expect(request?.headers.authorization).toBe(`Bearer ${token}`);
  });

  it("answers an empty summary for a user with no accounts: that is a real answer, not a failure", async () => {
    const summary = await listBackendAccountIds({ sessionToken: token });
    expect(summary?.ids.size).toBe(0);
  });

  it.each<[string, () => void]>([
    ["an unknown session", () => void (token = "session-nobody")],
    ["a server error", () => backend.answers.set("GET /api/accounts", { status: 503, body: {} })],
    ["a cut connection", () => backend.answers.set("GET /api/accounts", { drop: true } as FakeAnswer)],
    ["a body without a list", () => backend.answers.set("GET /api/accounts", { status: 200, body: {} })],
    [
      "a list with a malformed entry",
      () =>
        backend.answers.set("GET /api/accounts", {
          status: 200,
          body: { accounts: [{ id: "a", provider: "imap", email: "a@x" }, { id: 7 }] },
        }),
    ],
    ["this device failing", () => backend.accountRoutes.failDevice(DEVICE_B, { status: 500 })],
  ])("answers null, never an empty list, for %s", async (_case, arrange) => {
    backend.vault.registry.set("imap-1", { owner: ADA, provider: "imap", email: "ada@mail.test" });
    arrange();
    await expect(listBackendAccountIds({ sessionToken: token })).resolves.toBeNull();
  });
});
