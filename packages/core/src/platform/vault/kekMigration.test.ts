import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { resetLogSink, setLogLevels, setLogSink } from "../../observability/logger";
import { FakeAuthBackend } from "../../testing/fakeAuthBackend";
import { registerDeviceIdProvider } from "../backend/deviceId";
import { registerSessionTokenService } from "../backend/sessionToken";
import { InMemorySecretStorage } from "../secretStorage/secretStorage";
import { SecretVaultKeychain } from "./secretVaultKeychain";
import { getUnlockedVek, initVaultCrypto, lockVault } from "./vaultCrypto";
import { getVaultKeychain, registerVaultKeychain } from "./vaultKeychain";
import { generateFreshVaultMaterial, unlockVaultFromSignin } from "./vaultSignin";
import { createWebCryptoPlatform } from "./webCryptoPlatform";

initVaultCrypto(createWebCryptoPlatform());
const EMAIL = "ada@example.org";
const PASSWORD = "correct horse";

let backend: FakeAuthBackend;
let token: string;
let lines: string[];

beforeAll(async () => {
  backend = await new FakeAuthBackend().start();
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
  registerDeviceIdProvider(async () => "device-1");
  registerSessionTokenService({
    loadSessionToken: async () => token,
    saveSessionToken: async () => undefined,
    clearSessionToken: async () => undefined,
  });
});
afterAll(async () => {
  vi.unstubAllEnvs();
  await backend.stop();
});
beforeEach(() => {
  lockVault();
  registerVaultKeychain(new SecretVaultKeychain(new InMemorySecretStorage()));
  lines = [];
  setLogSink((level, _ns, message) => void lines.push(`${level} ${message}`));
  setLogLevels({ "corvanta.vault": "info" });
  return () => {
    setLogLevels({});
    resetLogSink();
  };
});

async function adaAt(iterations: number) {
  const fresh = await generateFreshVaultMaterial(PASSWORD, iterations);
  const account = backend.addAccount(EMAIL, PASSWORD, { ...fresh, kekVersion: 4 });
  token = backend.openSession(EMAIL);
  return { fresh, account };
}

describe("raising the KEK iteration count at sign-in", () => {
  it("re-wraps the same key under a fresh salt, caches it, and logs the counts only", async () => {
    const { fresh, account } = await adaAt(1_000);
    const material = { ...fresh, kekVersion: 4 };
    await unlockVaultFromSignin(PASSWORD, material, 2_000);
    const [body] = backend.bodiesTo("/api/auth/rewrap-kek") as Array<Record<string, unknown>>;
    expect(body).toMatchObject({ newKekIterations: 2_000, expectedKekVersion: 4 });
    expect(body?.newKekSalt).not.toBe(fresh.kekSalt);
    expect(account.vaultMaterial).toMatchObject({ kekIterations: 2_000, kekVersion: 4 });
    expect(await getVaultKeychain()?.loadMaterial()).toMatchObject({ kekIterations: 2_000, kekVersion: 4 });

    const vek = getUnlockedVek();
    lockVault();
    await unlockVaultFromSignin(PASSWORD, { ...material, ...account.vaultMaterial, vaultWrapCheck: null });
    expect(getUnlockedVek()).toEqual(vek);
    expect(lines).toContain("info [vault-kek-migrate] migrated KEK iterations 1000 -> 2000");
    const request = backend.requestsTo("/api/auth/rewrap-kek")[0]?.text ?? "";
    expect(request).not.toContain(PASSWORD);
    for (const line of lines) expect(line).not.toContain(String(body?.newWrappedVek));
  });

  it("a refused re-wrap leaves the unlock and the cache as they were", async () => {
    const { fresh } = await adaAt(1_000);
    backend.answers.set("POST /api/auth/rewrap-kek", { status: 500, body: {} });
    await unlockVaultFromSignin(PASSWORD, { ...fresh, kekVersion: 4 }, 2_000);
    expect(getUnlockedVek()).not.toBeNull();
    expect(await getVaultKeychain()?.loadMaterial()).toBeNull();
    expect(lines).toContain(
      "warn [vault-kek-migrate] KEK iteration migration failed (current=1000, target=2000); unlock continues unaffected.",
    );
  });
});
