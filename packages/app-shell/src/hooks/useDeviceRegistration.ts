import { useEffect } from "react";

import { createLogger } from "@corvanta/core/observability/logger";
import { detectDeviceLabel, type DeviceLabel } from "@corvanta/core/platform/backend/deviceLabel";
import { registerDevice } from "@corvanta/core/platform/backend/deviceRegistry";

import { useAuthStore } from "../stores/authStore";
import { useInboxStore } from "../stores/inboxStore";

const log = createLogger("corvanta.devices");

/** This installation's label as the user last set it, else as detected. */
function chosenLabel(): DeviceLabel {
  const { deviceLabel, devicePlatform } = useInboxStore.getState();
  return deviceLabel && devicePlatform
    ? { label: deviceLabel, platform: devicePlatform }
    : detectDeviceLabel();
}

/**
 * Registers this device with the backend at most once per run: a failure leaves it unregistered,
 * so the next session token tries again; two triggers at once make one call.
 */
export function createDeviceRegistration() {
  let registered = false;
  let inFlight: Promise<void> | null = null;

  async function register(): Promise<void> {
    const { label, platform } = chosenLabel();
    const answer = await registerDevice(label, platform);
    if (!answer.ok) {
      log.warn(`[deviceRegistration] register failed status=${answer.status}`, answer.body);
      return;
    }
    registered = true;
    const answered = answer.data?.device?.label;
    if (answered && answered !== useInboxStore.getState().deviceLabel) {
      useInboxStore.setState({ deviceLabel: answered, devicePlatform: platform });
    }
  }

  return {
    /** Runs when a session token is present and this run has not registered yet. */
    trigger(sessionToken: string | null): Promise<void> {
      if (!sessionToken || registered) return Promise.resolve();
      inFlight ??= register()
        .catch((error: unknown) => log.warn(`[deviceRegistration] register failed status=0`, error))
        .finally(() => {
          inFlight = null;
        });
      return inFlight;
    },
    get registered() {
      return registered;
    },
  };
}

const thisRun = createDeviceRegistration();

/** Mounted by the inbox shell: registers the device once a session token exists. */
export function useDeviceRegistration(): void {
  const sessionToken = useAuthStore((state) => state.sessionToken);
  useEffect(() => {
    void thisRun.trigger(sessionToken);
  }, [sessionToken]);
}
