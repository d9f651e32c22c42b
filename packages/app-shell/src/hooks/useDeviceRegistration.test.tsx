// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { resetLogSink, setLogSink } from "@corvanta/core/observability/logger";
import { saveSessionToken } from "@corvanta/core/platform/backend/sessionToken";

import { useAuthStore } from "../stores/authStore";
import { useInboxStore } from "../stores/inboxStore";
import { resetAuth, startAuthDevice, type AuthDevice } from "../testing/authDevice";
import { createDeviceRegistration, useDeviceRegistration } from "./useDeviceRegistration";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const LINUX_AGENT =
  "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 QtWebEngine/6.4.2 Chrome/102.0 Safari/537.36";
const ADA = "ada@example.org";
let env: AuthDevice;

beforeAll(async () => {
  env = await startAuthDevice();
}, 30_000);
afterAll(() => env.close());
beforeEach(async () => {
  await resetAuth(env);
  useInboxStore.setState({ deviceLabel: null, devicePlatform: null });
  vi.spyOn(navigator, "userAgent", "get").mockReturnValue(LINUX_AGENT);
});
afterEach(() => {
  resetLogSink();
  vi.restoreAllMocks();
});

const registrations = () => env.backend.bodiesTo("/api/devices/register");

async function signedInToken(): Promise<string> {
  env.backend.addAccount(ADA, "pw");
  const token = env.backend.openSession(ADA);
  await saveSessionToken(token);
  return token;
}

describe("device registration", () => {
  it("registers once per run with the detected label, concurrent triggers included", async () => {
    const token = await signedInToken();
    const registration = createDeviceRegistration();
    await Promise.all([registration.trigger(token), registration.trigger(token)]);
    await registration.trigger(token);
    expect(registrations()).toEqual([{ label: "Browser on Linux", platform: "web" }]);
    const [request] = env.backend.requestsTo("/api/devices/register");
    expect(request?.headers.authorization).toBe(`Bearer ${token}`);
    expect(request?.headers["x-corvanta-device-id"]).toMatch(/^[0-9a-f-]{36}$/);
  });

  it("re-sends a label edited on this device, and keeps the label the backend answers", async () => {
    const token = await signedInToken();
    useInboxStore.setState({ deviceLabel: "Ada's desk", devicePlatform: "linux" });
    await createDeviceRegistration().trigger(token);
    expect(registrations()).toEqual([{ label: "Ada's desk", platform: "linux" }]);

    useInboxStore.setState({ deviceLabel: null, devicePlatform: null });
    env.backend.answers.set("POST /api/devices/register", {
      status: 200,
      body: { ok: true, device: { label: "Renamed on the web" } },
    });
    await createDeviceRegistration().trigger(token);
    expect(useInboxStore.getState()).toMatchObject({
      deviceLabel: "Renamed on the web",
      devicePlatform: "web",
    });
  });

  it("a failed registration is logged and tried again at the next session token", async () => {
    const lines: string[] = [];
    setLogSink((_level, _ns, message) => lines.push(message));
    const token = await signedInToken();
    const registration = createDeviceRegistration();
    env.backend.answers.set("POST /api/devices/register", { status: 503, body: { error: "busy" } });
    await registration.trigger(token);
    expect(lines).toContain("[deviceRegistration] register failed status=503");
    expect(registration.registered).toBe(false);

    env.backend.answers.clear();
    await registration.trigger(token);
    expect(registration.registered).toBe(true);
    expect(registrations()).toHaveLength(2);
  });

  it("the hook waits for a sign-in later in the run, then registers right after it", async () => {
    const container = document.createElement("div");
    const root = createRoot(container);
    function Shell() {
      useDeviceRegistration();
      return null;
    }
    await act(async () => root.render(<Shell />));
    expect(registrations()).toEqual([]);

    env.backend.addAccount(ADA, "pw");
    await act(async () => {
      await useAuthStore.getState().signIn(ADA, "pw");
    });
    await vi.waitFor(() => expect(registrations()).toHaveLength(1));
    await act(async () => {
      await useAuthStore.getState().hydrate({ force: true });
    });
    expect(registrations()).toHaveLength(1);
    act(() => root.unmount());
  });
});
