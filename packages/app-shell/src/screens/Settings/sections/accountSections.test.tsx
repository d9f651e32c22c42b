// @vitest-environment jsdom
import { act } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { saveSessionToken } from "@corvanta/core/platform/backend/sessionToken";
import { reactRootPerTest } from "@corvanta/ui/testing/reactRoot";

import { resetShortcutsForTests } from "../../../shortcuts/dispatcher";
import { useAuthStore } from "../../../stores/authStore";
import { resetAuth, startAuthDevice, type AuthDevice } from "../../../testing/authDevice";
import { HelpSection } from "./HelpSection";
import { SecuritySection } from "./SecuritySection";

// The sections talk to the fake backend through the real secret chain and host.
const WAIT = { timeout: 15_000 };
const ADA = "ada@example.org";

let env: AuthDevice;
const dom = reactRootPerTest();

beforeAll(async () => {
  env = await startAuthDevice();
}, 30_000);
afterAll(() => env.close());
beforeEach(async () => {
  await resetAuth(env);
  env.backend.devices.clear();
  env.backend.sessionsByDevice.clear();
  env.backend.unknownSessionCount = 0;
  env.backend.supportReportStatus = 200;
});
afterEach(() => {
  resetShortcutsForTests();
  vi.restoreAllMocks();
});

async function signIn(): Promise<void> {
  env.backend.addAccount(ADA, "pw");
  await saveSessionToken(env.backend.openSession(ADA));
  await useAuthStore.getState().hydrate({ force: true });
  expect(useAuthStore.getState().status).toBe("signed-in");
}

const text = () => dom.container.textContent ?? "";
const button = (label: string) =>
  [...dom.container.querySelectorAll("button")].find(
    (b) => (b.getAttribute("aria-label") ?? b.textContent) === label,
  );
const click = (label: string) =>
  act(() => {
    const found = button(label) ?? document.querySelector<HTMLElement>(`[aria-label="${label}"]`);
    if (!found) throw new Error(`no control ${label}`);
    found.click();
  });
const confirmButton = (label: string) =>
  [...document.querySelectorAll<HTMLButtonElement>('[role="dialog"] button')].find(
    (b) => b.textContent === label,
  );

function typeInto(label: string, value: string) {
  const field = dom.container.querySelector<HTMLInputElement | HTMLTextAreaElement>(
    `[aria-label="${label}"]`,
  );
  if (!field) throw new Error(`no field ${label}`);
  act(() => {
    const proto =
      field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value")?.set?.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("the device list", () => {
  it("asks nothing while signed out", async () => {
    act(() => dom.root.render(<SecuritySection />));
    await act(() => new Promise((settle) => setTimeout(settle, 200)));
    expect(env.backend.requestsTo("/api/devices/list")).toEqual([]);
    expect(dom.container.querySelector('[role="alert"]')).toBeNull();
  });

  it("lists the devices, signs one out after asking, and reloads", async () => {
    await signIn();
    env.backend.devices.set("other", {
      id: "row-other",
      label: "Laptop",
      platform: "windows",
      deviceId: "other",
    });
    env.backend.sessionsByDevice.set("other", 3);
    env.backend.unknownSessionCount = 2;
    act(() => dom.root.render(<SecuritySection />));
    await vi.waitFor(() => expect(text()).toContain("Laptop"), WAIT);
    expect(text()).toContain("· 3 sessions");
    expect(text()).toContain("2 sessions without device information");

    click("Sign out this device");
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain("Sign out Laptop?");
    act(() => confirmButton("Sign out this device")?.click());
    await vi.waitFor(() => expect(text()).not.toContain("Laptop"), WAIT);
    expect(env.backend.requestsTo("/api/devices/row-other").map((r) => r.method)).toEqual(["DELETE"]);

    click("Sign out all unknown sessions");
    act(() => confirmButton("Sign out all unknown sessions")?.click());
    await vi.waitFor(() => expect(text()).not.toContain("without device information"), WAIT);
    expect(env.backend.requestsTo("/api/devices/unknown-sessions")).toHaveLength(1);
  });

  it("shows an error line and no rows when the list fails", async () => {
    await signIn();
    env.backend.answers.set("GET /api/devices/list", { status: 500, body: { error: "down" } });
    act(() => dom.root.render(<SecuritySection />));
    await vi.waitFor(() => expect(text()).toContain("Could not load your devices."), WAIT);
    expect(button("Sign out")).toBeUndefined();
  });
});

describe("the problem report", () => {
  it.each([
    [200, "Thanks — your report was sent to our team."],
    [429, "You’ve sent several reports recently. Please try again later."],
    [413, "The diagnostic bundle was too large. Try sending without logs."],
  ])("a signed-in report answered %i shows its text", async (status, shown) => {
    await signIn();
    env.backend.supportReportStatus = status;
    act(() => dom.root.render(<HelpSection />));
    expect(button("Send report")?.disabled).toBe(true);
    typeInto("What happened?", "Sync stopped");
    click("Sync / missing mail");
    click("Send report");
    await vi.waitFor(() => expect(text()).toContain(shown), WAIT);
    const [body] = env.backend.bodiesTo("/api/support/report");
    expect(body).toMatchObject({ description: "Sync stopped", category: "sync" });
    const [request] = env.backend.requestsTo("/api/support/report");
    expect(request?.headers.authorization).toMatch(/^Bearer session-/);
    if (status === 200)
      expect(
        (dom.container.querySelector('[aria-label="What happened?"]') as HTMLTextAreaElement).value,
      ).toBe("");
  });

  it("signed out, it needs a reply address with a dot in its domain and sends anonymously", async () => {
    act(() => dom.root.render(<HelpSection />));
    typeInto("What happened?", "Crashed on start");
    const replyTo = "Email so we can reply (required)";
    expect(button("Send report")?.disabled).toBe(true);
    typeInto(replyTo, "a@b");
    expect(button("Send report")?.disabled).toBe(true);
    typeInto(replyTo, "a@b.example");
    expect(button("Send report")?.disabled).toBe(false);
    click("Send report");
    await vi.waitFor(() => expect(text()).toContain("Thanks"), WAIT);
    const [request] = env.backend.requestsTo("/api/support/report");
    expect(request?.headers.authorization).toBeUndefined();
    expect(env.backend.bodiesTo("/api/support/report")[0]).toMatchObject({ replyTo: "a@b.example" });
  });

  it("says the telemetry switch is not wired without a consent provider", () => {
    act(() => dom.root.render(<HelpSection />));
    click("Allow crash reporting & telemetry");
    expect(text()).toContain("The telemetry toggle isn’t wired on this platform yet.");
  });
});
