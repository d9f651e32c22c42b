import type { DeviceIdProvider } from "./deviceId";

export const DEVICE_ID_KEY = "corvanta.deviceId";

type KeyValueStorage = Pick<Storage, "getItem" | "setItem">;
type RandomSource = { randomUUID?: () => string };

/** Without a random UUID function: the time and a random base-36 text, still unique enough per install. */
const fallbackId = (): string => `web-${Date.now()}-${Math.random().toString(36).slice(2)}`;

/**
 * The installation's id from the page's local storage, made and stored on the first run.
 * Deleting the entry makes this installation a new device for the backend.
 */
export function createDeviceIdProvider(
  storage: KeyValueStorage = globalThis.localStorage,
  random: RandomSource | undefined = globalThis.crypto,
): DeviceIdProvider {
  return async () => {
    const stored = storage.getItem(DEVICE_ID_KEY);
    if (stored) return stored;
    const id = typeof random?.randomUUID === "function" ? random.randomUUID() : fallbackId();
    storage.setItem(DEVICE_ID_KEY, id);
    return id;
  };
}
