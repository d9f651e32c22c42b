import { noteRegistration } from "../serviceRegistry";

export type DeviceIdProvider = () => Promise<string>;

const NOT_REGISTERED =
  "[deviceId] provider not registered — bootstrap must call registerDeviceIdProvider before any API call";

let provider: DeviceIdProvider | null = null;
let cached: Promise<string> | null = null;

/** Installs the source of the installation's id and forgets any cached id. */
export function registerDeviceIdProvider(next: DeviceIdProvider): void {
  provider = next;
  cached = null;
  noteRegistration("registerDeviceIdProvider");
}

export function hasDeviceIdProvider(): boolean {
  return provider !== null;
}

/** The first answer is kept; a failed one is not, so the next call tries again. */
export function getDeviceId(): Promise<string> {
  const source = provider;
  if (!source) return Promise.reject(new Error(NOT_REGISTERED));
  if (!cached) {
    const attempt = Promise.resolve().then(source);
    cached = attempt;
    attempt.catch(() => {
      if (cached === attempt) cached = null;
    });
  }
  return cached;
}
