// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { saveSessionToken } from "@corvanta/core/platform/backend/sessionToken";

import { useAuthStore } from "../stores/authStore";
import { useGlobalConfigStore } from "../stores/globalConfigStore";
import { inboxStoreInitialState, useInboxStore } from "../stores/inboxStore";
import { resetAuth, startAuthDevice, type AuthDevice } from "../testing/authDevice";
import { imapAccount } from "../testing/vaultApplyDevice";
import { DesktopApp } from "./DesktopApp";
import { registerShellSlot, resetShellSlots } from "./shellSlots";

// The store's requests go through the real host and backend, which a loaded machine slows.
const WAIT = { timeout: 15_000 };
const ADA = "ada@example.org";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let env: AuthDevice;
let root: Root;
let container: HTMLElement;
const initialConfig = useGlobalConfigStore.getState();

beforeAll(async () => {
  env = await startAuthDevice();
}, 30_000);
afterAll(() => env.close());
beforeEach(async () => {
  await resetAuth(env);
  useGlobalConfigStore.setState(initialConfig, true);
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  resetShellSlots();
  container.remove();
  vi.restoreAllMocks();
});

const dialog = () => document.querySelector('[role="dialog"]');
const title = () => dialog()?.querySelector("h2")?.textContent;
const buttons = (label: string) =>
  [...document.querySelectorAll("button")].filter(
    (each) => each.textContent === label || each.getAttribute("aria-label") === label,
  );
function field(label: string): HTMLInputElement {
  const input = dialog()?.querySelector(`input[aria-label="${label}"]`);
  if (!(input instanceof HTMLInputElement)) throw new Error(`no ${label} field`);
  return input;
}
function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  act(() => {
    setter?.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
async function until(check: () => void) {
  await vi.waitFor(async () => {
    await act(async () => undefined);
    check();
  }, WAIT);
}
const configRequests = () => env.backend.requestsTo("/api/config/public").length;

async function showOnboarding() {
  act(() => root.render(<DesktopApp bootstrap={async () => ({ kind: "no-accounts" })} />));
  await until(() => expect(document.body.textContent).toContain("Already have an account?"));
  await until(() => expect(useAuthStore.getState().status).toBe("signed-out"));
}

describe("the desktop shell's backend account dialog", () => {
  it("opens from onboarding's Sign in, fetches the public configuration on opening, and closes once signed in", async () => {
    env.backend.addAccount(ADA, "right password");
    await showOnboarding();
    await until(() => expect(configRequests()).toBe(1));
    expect(dialog()).toBeNull();

    const signIn = buttons("Sign in")[0];
    await act(async () => signIn?.click());
    expect(title()).toBe("Sign in");
    await until(() => expect(configRequests()).toBe(2));

    type(field("Email"), ADA);
    type(field("Password"), "right password");
    const submit = [...(dialog()?.querySelectorAll("button") ?? [])].find(
      (each) => each.textContent === "Sign in",
    );
    await act(async () => submit?.click());
    await until(() => expect(dialog()).toBeNull());
    expect(useAuthStore.getState()).toMatchObject({
      status: "signed-in",
      user: { email: ADA },
      dialogOpen: false,
    });
    // No vault prompt is installed, so a signed-in user without accounts stays on onboarding.
    await until(() => expect(document.body.textContent).toContain(`Signed in as ${ADA}`));
  });

  it("opens sign-up only once the public configuration has answered, with a spinner until then", async () => {
    let answer: () => void = () => undefined;
    env.backend.answers.set("GET /api/config/public", {
      status: 200,
      body: {},
      after: new Promise<void>((done) => (answer = done)),
    });
    await showOnboarding();
    await act(async () => buttons("Use Corvanta everywhere")[0]?.click());
    expect(dialog()).toBeNull();
    expect(document.querySelector('[role="status"][aria-label="Loading"]')).not.toBeNull();

    answer();
    await until(() => expect(title()).toBe("Create an account"));
    expect(document.querySelector('[role="status"][aria-label="Loading"]')).toBeNull();
    expect(useAuthStore.getState().dialogOpen).toBe(false);
  });

  it("shows the vault's unlock prompt, once one is installed, to a signed-in user without accounts", async () => {
    registerShellSlot("vaultUnlockPrompt", () => <p>Unlock your vault</p>);
    // Signed in on an earlier run: the session check at start-up finds the stored session.
    env.backend.addAccount(ADA, "right password");
    await saveSessionToken(env.backend.openSession(ADA));
    act(() => root.render(<DesktopApp bootstrap={async () => ({ kind: "no-accounts" })} />));
    await until(() => expect(document.body.textContent).toContain("Unlock your vault"));
    expect(useAuthStore.getState().status).toBe("signed-in");
    expect(document.body.textContent).not.toContain("Already have an account?");
  });
});

describe("the desktop shell's first inbox", () => {
  const inboxShown = () => container.querySelector('[data-testid="inbox-shell"]') !== null;

  it("is drawn after the work queued with the start-up's accounts, not before it", async () => {
    // Under act, which runs the loading screen's effects: its store subscriptions are attached.
    act(() => root.render(<DesktopApp bootstrap={() => new Promise(() => undefined)} />));
    expect(container.textContent).toContain("Loading");
    const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    // Then outside act, as in the application: React schedules its renders itself.
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      // The accounts land in the store, and the first page's sync starts right after (setAdapter).
      let inboxWhenSyncRan: boolean | null = null;
      useInboxStore.getState().addCalendarOnlyAccount(imapAccount("a1"));
      queueMicrotask(() => (inboxWhenSyncRan = inboxShown()));
      await vi.waitFor(() => expect(inboxShown()).toBe(true), WAIT);
      expect(inboxWhenSyncRan).toBe(false);
    } finally {
      actEnvironment.IS_REACT_ACT_ENVIRONMENT = true;
      act(() => useInboxStore.setState(inboxStoreInitialState, true));
    }
  });
});
