import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import type { SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";

import { createDesktopFallbackSecretStorage } from "../platform/secrets/desktopFallbackStorage";
import {
  DesktopKeychainSecretStorage,
  newKeychainCache,
} from "../platform/secrets/desktopKeychainSecretStorage";
import { installHostTransport } from "../platform/shell";
import { HostHarness } from "./hostHarness";
import { TestVaultCipher } from "./testVaultCipher";

export interface SecretDevice {
  root: string;
  host: HostHarness;
  /** The page's whole secret chain: the bag over the host's credential store (file-backed here). */
  secrets: SecretStorage;
  /** The same device after a restart: a new host and a new chain over the same credential file. */
  restart(): Promise<SecretDevice>;
  close(): Promise<void>;
}

async function open(root: string, owned: boolean, env: Record<string, string>): Promise<SecretDevice> {
  const host = new HostHarness({
    ...env,
    LOCALAPPDATA: root,
    CORVANTA_HARNESS_CREDENTIAL_STORE: `file:${join(root, "credentials.json")}`,
  });
  installHostTransport(host);
  const vault = new TestVaultCipher();
  const secrets = createDesktopFallbackSecretStorage({
    logTag: "windowsFallback",
    diagnosticTag: "windows-fallback",
    pathSeparator: "/",
    keychain: new DesktopKeychainSecretStorage(newKeychainCache()),
    vault: () => vault,
  }).getConsolidated();
  const device: SecretDevice = {
    root,
    host,
    secrets,
    async restart() {
      await host.close();
      return open(root, owned, env);
    },
    async close() {
      await host.close();
      if (owned) rmSync(root, { recursive: true, force: true });
    },
  };
  return device;
}

/**
 * A device with the real secret chain through the bridge harness, in a fresh folder removed on close;
 * `env` adds to the harness's environment (a test authority, say).
 */
export const startSecretDevice = (env: Record<string, string> = {}): Promise<SecretDevice> =>
  open(mkdtempSync(join(tmpdir(), "corvanta-device-")), true, env);
