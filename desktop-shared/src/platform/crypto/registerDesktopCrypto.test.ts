import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it, vi } from "vitest";

import { PureSubtle } from "@corvanta/core/platform/crypto/pureSubtle";
import { SECRET_BAG_NAME } from "@corvanta/core/platform/secretStorage/consolidatedSecretStorage";
import { getVaultCipher } from "@corvanta/core/platform/secretStorage/vaultCipher";
import { base64ToBytes } from "@corvanta/core/utils/base64";
import {
  decryptStringWithVek,
  generateVek,
  lockVault,
  setUnlockedVek,
} from "@corvanta/core/platform/vault/vaultCrypto";

import { HostHarness } from "../../testing/hostHarness";
import { createDesktopFallbackSecretStorage } from "../secrets/desktopFallbackStorage";
import { DesktopKeychainSecretStorage, newKeychainCache } from "../secrets/desktopKeychainSecretStorage";
import { FALLBACK_FILE_NAME } from "../secrets/fallbackFile";
import { installHostTransport } from "../shell";
import { registerDesktopCrypto } from "./registerDesktopCrypto";

const nativeSubtle = globalThis.crypto.subtle;
const root = mkdtempSync(join(tmpdir(), "corvanta-crypto-"));
const host = new HostHarness({
  LOCALAPPDATA: root,
  CORVANTA_HARNESS_CREDENTIAL_STORE: `file-readonly:${join(root, "credentials.json")}`,
});

afterAll(async () => {
  // Give the test process its own crypto.subtle back.
  Reflect.deleteProperty(globalThis.crypto, "subtle");
  Reflect.deleteProperty(globalThis, Symbol.for("corvanta.pureSubtle.installed"));
  await host.close();
  rmSync(root, { recursive: true, force: true });
});

describe("the page's cryptography", () => {
  it("installs the pure facade once and binds the vault as the fallback file's cipher", async () => {
    registerDesktopCrypto();
    const installed = globalThis.crypto.subtle;
    registerDesktopCrypto();
    expect(globalThis.crypto.subtle).toBe(installed);
    expect(installed).toBeInstanceOf(PureSubtle);
    expect(installed).not.toBe(nativeSubtle);
    expect(crypto.getRandomValues(new Uint8Array(8))).toHaveLength(8);
    await expect(
      crypto.subtle.importKey("raw", new Uint8Array(32), "Ed25519", false, []),
    ).rejects.toMatchObject({
      name: "NotSupportedError",
    });

    expect(getVaultCipher().isUnlocked()).toBe(false);
    const vek = generateVek();
    setUnlockedVek(vek);
    expect(getVaultCipher().isUnlocked()).toBe(true);
    lockVault();
  });

  it("seals the fallback file in the vault's envelope under the loaded key", async () => {
    registerDesktopCrypto();
    installHostTransport(host);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    setUnlockedVek(generateVek());
    const { getConsolidated } = createDesktopFallbackSecretStorage({
      logTag: "windowsFallback",
      diagnosticTag: "windows-fallback",
      pathSeparator: "/",
      keychain: new DesktopKeychainSecretStorage(newKeychainCache()),
    });
    await getConsolidated().set("corvanta.sessionToken", "session-secret");

    const file = JSON.parse(readFileSync(join(root, "Corvanta", FALLBACK_FILE_NAME), "utf8"));
    const envelope: string = file.e[SECRET_BAG_NAME];
    expect(base64ToBytes(envelope)[0]).toBe(0x01);
    expect(envelope).not.toContain("session-secret");
    expect(JSON.parse(await decryptStringWithVek(envelope))).toEqual({
      "corvanta.sessionToken": "session-secret",
    });
    lockVault();
  });
});
