import { noteRegistration } from "../platform/serviceRegistry";

/** The user's per-device answer to "may errors be reported?". */
export interface TelemetryConsentProvider {
  get(): boolean;
  set(value: boolean): void;
  subscribe(listener: (value: boolean) => void): () => void;
}

let provider: TelemetryConsentProvider | null = null;

export function registerTelemetryConsentProvider(next: TelemetryConsentProvider): void {
  provider = next;
  noteRegistration("registerTelemetryConsentProvider");
}

export function hasTelemetryConsentProvider(): boolean {
  return provider !== null;
}

/** No provider means no consent. */
export function getTelemetryConsentValue(): boolean {
  try {
    return provider?.get() ?? false;
  } catch {
    return false;
  }
}

export function setTelemetryConsentValue(value: boolean): void {
  provider?.set(value);
}

export function subscribeTelemetryConsentValue(listener: (value: boolean) => void): () => void {
  return provider?.subscribe(listener) ?? (() => undefined);
}
