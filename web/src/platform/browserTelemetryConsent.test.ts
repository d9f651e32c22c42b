// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

import { browserTelemetryConsentProvider, TELEMETRY_CONSENT_KEY } from "./browserTelemetryConsent";

beforeEach(() => localStorage.clear());

describe("browser telemetry consent", () => {
  it.each([
    ["absent", null, false],
    ["true", "true", true],
    ["false", "false", false],
    ["TRUE", "TRUE", false],
    ["1", "1", false],
  ])("stored as %s counts as %s", (_case, stored, expected) => {
    if (stored !== null) localStorage.setItem(TELEMETRY_CONSENT_KEY, stored);
    expect(browserTelemetryConsentProvider().get()).toBe(expected);
  });

  it("counts unreadable storage as no consent", () => {
    const provider = browserTelemetryConsentProvider(() => {
      throw new Error("storage disabled");
    });
    expect(provider.get()).toBe(false);
    expect(() => provider.set(true)).not.toThrow();
  });

  it("stores the answer and tells every subscriber, also past a failing one", () => {
    const provider = browserTelemetryConsentProvider();
    const later = vi.fn();
    provider.subscribe(() => {
      throw new Error("broken listener");
    });
    const stop = provider.subscribe(later);
    provider.set(true);
    expect(localStorage.getItem(TELEMETRY_CONSENT_KEY)).toBe("true");
    stop();
    provider.set(false);
    expect(localStorage.getItem(TELEMETRY_CONSENT_KEY)).toBe("false");
    expect(later.mock.calls).toEqual([[true]]);
  });
});
