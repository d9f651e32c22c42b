// @vitest-environment jsdom
import { act, useState } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { SIGNUP_CODE } from "@corvanta/core/testing/fakeAuthBackend";

import { useSessionPersistErrorToast } from "../../hooks/useSessionPersistErrorToast";
import { dispatch, resetShortcutsForTests } from "../../shortcuts/dispatcher";
import { useAuthStore } from "../../stores/authStore";
import { useInboxStore } from "../../stores/inboxStore";
import { resetAuth, startAuthDevice, type AuthDevice } from "../../testing/authDevice";
import { AuthDialog } from "./AuthDialog";
import { canSubmitAuthDialog, type AuthDialogFields } from "./authDialogSteps";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ADA = "ada@example.org";
let env: AuthDevice;
let root: Root;
let container: HTMLElement;
let events: string[];

beforeAll(async () => {
  env = await startAuthDevice();
}, 30_000);
afterAll(() => env.close());
beforeEach(async () => {
  await resetAuth(env);
  events = [];
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  resetShortcutsForTests();
  vi.restoreAllMocks();
});

function Harness({ initialMode }: { initialMode?: "signin" | "signup" }) {
  const [open, setOpen] = useState(true);
  useSessionPersistErrorToast();
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        reopen
      </button>
      <AuthDialog
        visible={open}
        initialMode={initialMode}
        onAuthed={() => events.push("authed")}
        onClose={() => {
          events.push("closed");
          setOpen(false);
        }}
      />
    </>
  );
}

const dialog = () => document.querySelector('[role="dialog"]');
const title = () => dialog()?.querySelector("h2")?.textContent;
const field = (label: string) => {
  const input = dialog()?.querySelector(`input[aria-label="${label}"]`);
  if (!(input instanceof HTMLInputElement)) throw new Error(`no ${label} field`);
  return input;
};
const button = (label: string) => {
  const found = [...document.querySelectorAll("button")].find((each) => each.textContent === label);
  if (!found) throw new Error(`no button "${label}"`);
  return found;
};

/** Types as a person would: React sees an input event with the new value. */
function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")?.set;
  act(() => {
    setter?.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function press(label: string) {
  await act(async () => button(label).click());
}

/** Waits for the store's requests and the renders they cause. */
async function until(check: () => void) {
  await vi.waitFor(async () => {
    await act(async () => undefined);
    check();
  });
}

describe("AuthDialog", () => {
  it("signs in, then tells the caller and closes; a wrong password shows why", async () => {
    env.backend.addAccount(ADA, "right password");
    act(() => root.render(<Harness />));
    expect(title()).toBe("Sign in");
    expect(dialog()?.textContent).toContain("Access your Corvanta account to sync settings across devices.");
    expect(field("Email").placeholder).toBe("Your email");
    expect(field("Password").placeholder).toBe("Password");

    type(field("Email"), ADA);
    type(field("Password"), "wrong");
    await press("Sign in");
    await until(() =>
      expect(dialog()?.querySelector('[role="alert"]')?.textContent).toBe("Invalid credentials."),
    );

    type(field("Password"), "right password");
    await press("Sign in");
    await until(() => expect(events).toEqual(["authed", "closed"]));
    expect(useAuthStore.getState()).toMatchObject({ status: "signed-in", user: { email: ADA } });
  });

  it("signs up through the mailed code, keeping only its digits", async () => {
    act(() => root.render(<Harness />));
    await press("Create an account");
    expect(title()).toBe("Create an account");
    expect(field("Password").placeholder).toBe("Create a password (8+ characters)");
    type(field("Email"), ADA);
    type(field("Password"), "long enough");
    await press("Continue");
    await until(() => expect(title()).toBe("Verify your email"));
    expect(env.backend.bodiesTo("/api/auth/signup/send-code")).toEqual([{ email: ADA }]);
    expect(dialog()?.querySelector('input[aria-label="Email"]')).toBeNull();

    type(field("Code"), "12a 3-45 67");
    expect(field("Code").value).toBe("123456");
    expect(field("Code").placeholder).toBe("• • • • • •");
    type(field("Code"), SIGNUP_CODE);
    await press("Create account");
    await until(() => expect(events).toEqual(["authed", "closed"]));
    expect(useAuthStore.getState().status).toBe("signed-in");
  });

  it("an address that already has an account returns to the sign-up step with the answer", async () => {
    env.backend.addAccount(ADA, "taken");
    act(() => root.render(<Harness initialMode="signup" />));
    type(field("Email"), ADA);
    type(field("Password"), "long enough");
    await press("Continue");
    await until(() => expect(title()).toBe("Verify your email"));
    type(field("Code"), SIGNUP_CODE);
    await press("Create account");
    await until(() => expect(title()).toBe("Create an account"));
    expect(dialog()?.querySelector('[role="alert"]')?.textContent).toBe(
      "An account with this email already exists.",
    );
  });

  it("resends a code, resets a password, and finds its way back", async () => {
    act(() => root.render(<Harness initialMode="signup" />));
    type(field("Email"), ADA);
    type(field("Password"), "long enough");
    await press("Continue");
    await until(() => expect(title()).toBe("Verify your email"));
    await press("Resend code");
    await until(() =>
      expect(dialog()?.querySelector('[role="status"]')?.textContent).toBe(
        "A new code is on its way — check your email.",
      ),
    );
    expect(env.backend.requestsTo("/api/auth/signup/send-code")).toHaveLength(2);
    await press("← Back");
    await press("Already have an account? Sign in");
    await press("Forgot password?");
    expect(title()).toBe("Reset your password");
    await press("Send reset link");
    await until(() => expect(title()).toBe("Check your email"));
    expect(env.backend.bodiesTo("/api/auth/password-reset/request")).toEqual([{ email: ADA }]);
    expect(dialog()?.textContent).toContain(
      "If an account exists for that email, a reset link is on its way.",
    );
    expect(() => button("Send reset link")).toThrow();
    await press("Back to sign in");
    expect(title()).toBe("Sign in");
  });

  it("closes on Escape and opens again at its first step", async () => {
    act(() => root.render(<Harness />));
    await press("Forgot password?");
    act(() => void dispatch({ key: "escape" }));
    expect(events).toEqual(["closed"]);
    expect(dialog()).toBeNull();
    await press("reopen");
    expect(title()).toBe("Sign in");
  });

  it("an unexpected failure shows the generic text", async () => {
    useAuthStore.setState({ signIn: () => Promise.reject(new Error("boom")) });
    act(() => root.render(<Harness />));
    type(field("Email"), ADA);
    type(field("Password"), "pw");
    await press("Sign in");
    await until(() =>
      expect(dialog()?.querySelector('[role="alert"]')?.textContent).toBe(
        "Something went wrong. Please try again.",
      ),
    );
  });
});

describe("canSubmitAuthDialog", () => {
  const fields = (
    step: AuthDialogFields["step"],
    more: Partial<AuthDialogFields> = {},
  ): AuthDialogFields => ({
    step,
    email: "",
    password: "",
    code: "",
    busy: false,
    ...more,
  });
  it.each<[string, AuthDialogFields, boolean]>([
    ["sign in with both", fields("signin", { email: " a ", password: "x" }), true],
    ["sign in without a password", fields("signin", { email: ADA }), false],
    ["sign in with a blank address", fields("signin", { email: "  ", password: "x" }), false],
    ["sign in while busy", fields("signin", { email: ADA, password: "x", busy: true }), false],
    ["sign up", fields("signup", { email: ADA, password: "12345678" }), true],
    ["sign up with 7 characters", fields("signup", { email: ADA, password: "1234567" }), false],
    ["sign up without @", fields("signup", { email: "ada.example", password: "12345678" }), false],
    ["sign up with a 3-character address", fields("signup", { email: "a@b", password: "12345678" }), false],
    ["six digits", fields("signup-verify", { code: " 123456 " }), true],
    ["five digits", fields("signup-verify", { code: "12345" }), false],
    ["forgot", fields("forgot", { email: ADA }), true],
    ["forgot without @", fields("forgot", { email: "adaexample" }), false],
    ["reset link sent", fields("forgot-sent", { email: ADA, password: "x", code: "123456" }), false],
  ])("%s → %s", (_case, input, expected) => {
    expect(canSubmitAuthDialog(input)).toBe(expected);
  });
});

describe("useSessionPersistErrorToast", () => {
  it.each([
    [
      "signin",
      "Signed in, but this device couldn’t securely save the session. You may need to sign in again after restarting.",
    ],
    [
      "signup",
      "Signed in, but this device couldn’t securely save the session. You may need to sign in again after restarting.",
    ],
    [
      "vault-seed",
      "Account secured, but this device couldn’t cache the unlock key. You’ll be asked to re-enter your password on the next launch.",
    ],
  ] as const)("%s shows one toast for 8 s and clears the error", (stage, message) => {
    useInboxStore.setState({ toasts: [] });
    act(() => root.render(<Harness />));
    act(() => useAuthStore.setState({ sessionPersistError: { stage, at: 1, message: "locked" } }));
    expect(useInboxStore.getState().toasts).toEqual([
      expect.objectContaining({ message, kind: "error", durationMs: 8_000, count: 1 }),
    ]);
    expect(useAuthStore.getState().sessionPersistError).toBeNull();
  });
});
