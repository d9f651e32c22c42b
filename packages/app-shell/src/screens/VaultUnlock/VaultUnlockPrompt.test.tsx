// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { SecretVaultKeychain } from "@corvanta/core/platform/vault/secretVaultKeychain";
import { bytesToBase64 } from "@corvanta/core/utils/base64";
import {
  deriveKek,
  generateKekSalt,
  getUnlockedVek,
  isVaultUnlocked,
  lockVault,
  wrapVek,
} from "@corvanta/core/platform/vault/vaultCrypto";
import { registerVaultKeychain } from "@corvanta/core/platform/vault/vaultKeychain";
import { generateFreshVaultMaterial } from "@corvanta/core/platform/vault/vaultSignin";

import { useAuthStore } from "../../stores/authStore";
import { resetAuth, startAuthDevice, type AuthDevice } from "../../testing/authDevice";
import { VaultUnlockPrompt } from "./VaultUnlockPrompt";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const WAIT = { timeout: 15_000 };
const ADA = "ada@example.org";
const PASSWORD = "correct horse";
let env: AuthDevice;
let root: Root;
let container: HTMLElement;
let vek: Uint8Array | null;

beforeAll(async () => {
  env = await startAuthDevice();
  registerVaultKeychain(new SecretVaultKeychain(env.device.secrets));
}, 30_000);
afterAll(() => env.close());
beforeEach(async () => {
  await resetAuth(env);
  const fresh = await generateFreshVaultMaterial(PASSWORD);
  env.backend.addAccount(ADA, PASSWORD, { ...fresh, kekVersion: 1 });
  // Signed in on an earlier run: the material is cached, the key is not in memory.
  expect(await useAuthStore.getState().signIn(ADA, PASSWORD)).toEqual({ ok: true });
  vek = getUnlockedVek();
  lockVault();
  env.backend.received.length = 0;
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root.render(<VaultUnlockPrompt />));
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.restoreAllMocks();
});

const field = () => container.querySelector<HTMLInputElement>('input[aria-label="Password"]');
const unlock = () => container.querySelector<HTMLButtonElement>('button[aria-label="Unlock vault"]');

function type(text: string): void {
  const input = field();
  if (!input) throw new Error("no password field");
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  act(() => {
    setter?.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function pressEnter(): void {
  act(() => field()?.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
}

describe("VaultUnlockPrompt", () => {
  it("greets the user by address, focuses the field and names its controls", () => {
    expect(container.querySelector("h1")?.textContent).toBe(`Welcome back, ${ADA}`);
    expect(container.querySelector("h1 em")?.textContent).toBe(ADA);
    expect(container.textContent).toContain("Enter your Corvanta password to unlock your accounts.");
    expect(document.activeElement).toBe(field());
    expect(field()?.placeholder).toBe("Password");
    expect(unlock()?.textContent).toBe("Unlock");
    expect(unlock()?.disabled).toBe(true);
    const form = container.querySelector("form");
    expect(form?.getAttribute("name")).toBe("vault-unlock");
    const username = form?.querySelector<HTMLInputElement>('input[autocomplete="username"]');
    expect(username?.value).toBe(ADA);
    expect(username?.readOnly && username.hidden).toBe(true);
    expect(container.textContent).toContain("Not you?");
    expect(
      [...container.querySelectorAll("button")].some((button) => button.textContent === "Sign out"),
    ).toBe(true);
    type("x");
    expect(unlock()?.disabled).toBe(false);
  });

  it("a wrong password asks the backend before saying so; the right one opens the vault from the cache", async () => {
    type("not it");
    pressEnter();
    await vi.waitFor(
      () => expect(container.querySelector('[role="alert"]')?.textContent).toBe("Wrong password."),
      WAIT,
    );
    expect(env.backend.requestsTo("/api/auth/signin")).toHaveLength(1);
    expect(isVaultUnlocked()).toBe(false);
    type(PASSWORD);
    act(() => unlock()?.click());
    await vi.waitFor(() => expect(isVaultUnlocked()).toBe(true), WAIT);
    expect(env.backend.requestsTo("/api/auth/signin")).toHaveLength(1);
  }, 30_000);

  it("after a password change elsewhere the cache refuses the new password and the backend opens the vault", async () => {
    // The other device re-wrapped the same key under the new password.
    const owner = env.backend.accounts.get(ADA);
    const salt = generateKekSalt();
    if (!owner?.vaultMaterial || !vek) throw new Error("no vault to change");
    owner.password = "new horse";
    owner.vaultMaterial = {
      ...owner.vaultMaterial,
      kekSalt: bytesToBase64(salt),
      wrappedVek: await wrapVek(vek, await deriveKek("new horse", salt)),
      kekVersion: 2,
    };
    type("new horse");
    pressEnter();
    await vi.waitFor(() => expect(isVaultUnlocked()).toBe(true), WAIT);
    expect(container.querySelector('[role="alert"]')).toBeNull();
  }, 30_000);
});
