import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";

import {
  REFUSED_COMMIT_MESSAGE,
  SECRET_BAG_NAME,
} from "@corvanta/core/platform/secretStorage/consolidatedSecretStorage";

import { HostHarness } from "../../testing/hostHarness";
import { TestVaultCipher } from "../../testing/testVaultCipher";
import { installHostTransport, invoke } from "../shell";
import { DATABASE_KEY_NAME } from "./criticalSecretNames";
import { createDesktopFallbackSecretStorage } from "./desktopFallbackStorage";
import { DesktopKeychainSecretStorage, newKeychainCache } from "./desktopKeychainSecretStorage";
import { FALLBACK_FILE_NAME } from "./fallbackFile";

const hosts: HostHarness[] = [];
const roots: string[] = [];

/**
 * A harness over the credential-store file in `root` (LOCALAPPDATA), in the
 * given mode; a later harness on the same root is the same device restarted.
 */
function startHost(mode: "file" | "file-readonly" | "file-locked", root?: string): string {
  const folder = root ?? mkdtempSync(join(tmpdir(), "corvanta-secrets-"));
  if (!root) roots.push(folder);
  const host = new HostHarness({
    LOCALAPPDATA: folder,
    CORVANTA_HARNESS_CREDENTIAL_STORE: `${mode}:${join(folder, "credentials.json")}`,
  });
  hosts.push(host);
  installHostTransport(host);
  return folder;
}

/** A fresh page: the whole chain built anew, as after a restart. */
function newPage(vault = new TestVaultCipher()) {
  const { getConsolidated } = createDesktopFallbackSecretStorage({
    logTag: "windowsFallback",
    diagnosticTag: "windows-fallback",
    pathSeparator: "/",
    keychain: new DesktopKeychainSecretStorage(newKeychainCache()),
    vault: () => vault,
  });
  return { bag: getConsolidated(), vault };
}

afterEach(async () => {
  await Promise.all(hosts.splice(0).map((host) => host.close()));
  for (const root of roots.splice(0)) rmSync(root, { recursive: true, force: true });
  vi.restoreAllMocks();
});

describe("the secret bag over the host's credential store", () => {
  it("writes one bag for all names, served from memory, and large bags survive a restart", async () => {
    const root = startHost("file");
    const first = newPage();
    await first.bag.set("a", "1");
    expect(await invoke("keychain_get", { account: SECRET_BAG_NAME })).toBe('{"a":"1"}');

    const big = "é".repeat(5000); // chunked by the host
    await first.bag.set(DATABASE_KEY_NAME, big);
    startHost("file", root);
    const second = newPage();
    expect(await second.bag.get(DATABASE_KEY_NAME)).toBe(big);
    expect(await second.bag.get("a")).toBe("1");
    expect(await second.bag.get("never")).toBeNull();
  });

  it("issues no host call for an unchanged value, and concurrent first reads share one load", async () => {
    startHost("file");
    const { bag } = newPage();
    await bag.set("a", "1");
    const calls = vi.spyOn(HostHarness.prototype, "invoke");
    await bag.set("a", "1");
    expect(calls).not.toHaveBeenCalled();

    const fresh = newPage();
    await Promise.all([fresh.bag.get("a"), fresh.bag.get("b"), fresh.bag.get("c")]);
    expect(calls.mock.calls.filter(([command]) => command === "keychain_get")).toHaveLength(1);
  });

  it.each([
    ["an array", "[1,2]"],
    ["not JSON", "{nope"],
  ])("replaces a bag that is %s on the next change", async (_label, stored) => {
    startHost("file");
    await invoke("keychain_set", { account: SECRET_BAG_NAME, secret: stored });
    const { bag } = newPage();
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    expect(await bag.get("0")).toBeNull();
    await bag.set("k", "v");
    expect(await invoke("keychain_get", { account: SECRET_BAG_NAME })).toBe('{"k":"v"}');
  });

  it("never writes over a bag it could not read", async () => {
    const root = startHost("file");
    await newPage().bag.set("a", "1");
    startHost("file-locked", root);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { bag } = newPage();
    expect(await bag.get("a")).toBeNull();
    await expect(bag.set("b", "2")).rejects.toThrow(REFUSED_COMMIT_MESSAGE);
    expect(readFileSync(join(root, "credentials.json"), "utf8")).toContain('{\\"a\\":\\"1\\"}');
  });
});

describe("the fallback file when the credential store refuses writes", () => {
  const fallbackPath = (root: string) => join(root, "Corvanta", FALLBACK_FILE_NAME);

  it("seals the value in the file, answers it in the run and after a restart once unlocked", async () => {
    const root = startHost("file-readonly");
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(console, "info").mockImplementation(() => undefined);
    const vault = new TestVaultCipher();
    const first = newPage(vault);
    await first.bag.set(DATABASE_KEY_NAME, "x'00ff'");
    expect(await first.bag.get(DATABASE_KEY_NAME)).toBe("x'00ff'");

    const text = readFileSync(fallbackPath(root), "utf8");
    expect(text).not.toContain("00ff");
    expect(Object.keys(JSON.parse(text).e)).toEqual([SECRET_BAG_NAME]);

    // Restarted while the vault is locked: the bag is unreadable, not empty,
    // so nothing emptier is committed over it; after unlock it is back.
    startHost("file-readonly", root);
    vault.unlocked = false;
    const second = newPage(vault);
    expect(await second.bag.get(DATABASE_KEY_NAME)).toBeNull();
    await expect(second.bag.set("other", "v")).rejects.toThrow(REFUSED_COMMIT_MESSAGE);
    vault.unlocked = true;
    expect(await second.bag.get(DATABASE_KEY_NAME)).toBe("x'00ff'");
  });

  it("fails a locked-vault write of a bag that holds the database key, and drops others", async () => {
    startHost("file-readonly");
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const vault = new TestVaultCipher();
    vault.unlocked = false;
    const { bag } = newPage(vault);
    await bag.set("corvanta.sessionToken", "t"); // restorable after sign-in
    await expect(bag.set(DATABASE_KEY_NAME, "x'00'")).rejects.toThrow(
      `[windowsFallback] cannot persist critical secret "${SECRET_BAG_NAME}": keychain unavailable and vault locked`,
    );
  });

  it("reports a failed file write to the caller", async () => {
    const root = startHost("file-readonly");
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    mkdirSync(join(fallbackPath(root), "blocker"), { recursive: true }); // a folder where the file goes
    const { bag } = newPage();
    await expect(bag.set("a", "1")).rejects.toThrow(`[windowsFallback] file set(${SECRET_BAG_NAME}) failed`);
  });

  it("removes a name held only in the file although the credential store refuses the removal", async () => {
    const root = startHost("file-readonly");
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const vault = new TestVaultCipher();
    const { Storage } = createDesktopFallbackSecretStorage({
      logTag: "windowsFallback",
      diagnosticTag: "windows-fallback",
      pathSeparator: "/",
      keychain: new DesktopKeychainSecretStorage(newKeychainCache()),
      vault: () => vault,
    });
    const storage = new Storage();
    await storage.set("acct:password", "p");
    expect(Object.keys(JSON.parse(readFileSync(fallbackPath(root), "utf8")).e)).toEqual(["acct:password"]);
    await storage.remove("acct:password");
    expect(JSON.parse(readFileSync(fallbackPath(root), "utf8")).e).toEqual({});
    expect(await new Storage().get("acct:password")).toBeNull();
    expect(statSync(fallbackPath(root)).isFile()).toBe(true);
  });
});
