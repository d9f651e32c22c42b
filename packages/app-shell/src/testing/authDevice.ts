import { vi } from "vitest";

import { resetAllBreakers } from "@corvanta/core/platform/backend/breaker";
import { registerDeviceIdProvider } from "@corvanta/core/platform/backend/deviceId";
import { createDeviceIdProvider } from "@corvanta/core/platform/backend/deviceIdProvider";
import { secretSessionTokenService } from "@corvanta/core/platform/backend/secretSessionTokenService";
import { clearSessionToken, registerSessionTokenService } from "@corvanta/core/platform/backend/sessionToken";
import { registerSecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";
import { initVaultCrypto, lockVault } from "@corvanta/core/platform/vault/vaultCrypto";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";
import { FakeAuthBackend } from "@corvanta/core/testing/fakeAuthBackend";
import { startSecretDevice, type SecretDevice } from "@corvanta/desktop-shared/testing/secretDevice";

import { useAuthStore } from "../stores/authStore";

export interface AuthDevice {
  backend: FakeAuthBackend;
  device: SecretDevice;
  /** This device after a restart: the same credential file, a new host and chain. */
  restart(): Promise<void>;
  close(): Promise<void>;
}

const initialAuthState = useAuthStore.getState();

function install(device: SecretDevice): void {
  registerSecretStorage(device.secrets);
  registerSessionTokenService(secretSessionTokenService);
}

/**
 * A device signed in to nothing yet: the fake backend as the build's backend, the real secret chain
 * over the bridge harness, the vault primitives and a device id kept in memory.
 */
export async function startAuthDevice(): Promise<AuthDevice> {
  const backend = await new FakeAuthBackend().start();
  vi.stubEnv("VITE_CORVANTA_API_BASE", backend.base);
  initVaultCrypto(createWebCryptoPlatform());
  const ids = new Map<string, string>();
  registerDeviceIdProvider(
    createDeviceIdProvider({
      getItem: (key) => ids.get(key) ?? null,
      setItem: (key, value) => void ids.set(key, value),
    }),
  );
  const env: AuthDevice = {
    backend,
    device: await startSecretDevice(),
    async restart() {
      env.device = await env.device.restart();
      install(env.device);
    },
    async close() {
      await env.device.close();
      await backend.stop();
      vi.unstubAllEnvs();
    },
  };
  install(env.device);
  return env;
}

/** Between tests: no session, no pending retry, a locked vault, closed breakers, a quiet backend. */
export async function resetAuth(env: AuthDevice): Promise<void> {
  await clearSessionToken();
  // A check without a token cancels any retry left pending.
  await useAuthStore.getState().hydrate({ force: true });
  useAuthStore.setState(initialAuthState, true);
  lockVault();
  resetAllBreakers();
  env.backend.answers.clear();
  env.backend.accounts.clear();
  env.backend.sessions.clear();
  env.backend.received.length = 0;
}
