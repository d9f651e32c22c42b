import { afterEach, describe, expect, it, vi } from "vitest";

import {
  breadcrumb,
  captureError,
  registerTelemetry,
  setTelemetryEnabled,
  unregisterTelemetry,
  withSpan,
  type TelemetryProvider,
} from "./telemetry";
import { reportSlowOperation } from "./slowOperation";

function recordingProvider() {
  const calls: string[] = [];
  const provider: TelemetryProvider = {
    withSpan: (name, _op, _attrs, fn) => (calls.push(`span:${name}`), fn()),
    tagActiveSpan: () => calls.push("tag"),
    breadcrumb: (category, message, _data, level) => calls.push(`crumb:${category}:${level}:${message}`),
    captureError: () => calls.push("error"),
    captureMessage: () => calls.push("message"),
    setUser: () => calls.push("user"),
    log: (level, message) => calls.push(`log:${level}:${message}`),
  };
  return { provider, calls };
}

afterEach(() => {
  unregisterTelemetry();
  setTelemetryEnabled(false);
});

describe("the telemetry facade", () => {
  it("asks nothing of a registered provider while disabled, and still runs spans", () => {
    const { provider, calls } = recordingProvider();
    registerTelemetry(provider);
    expect(withSpan("boot", "app.boot", {}, () => 7)).toBe(7);
    breadcrumb("sync", "pulled");
    captureError(new Error("x"));
    expect(calls).toEqual([]);
  });

  it("forwards once enabled with a provider", () => {
    const { provider, calls } = recordingProvider();
    registerTelemetry(provider);
    setTelemetryEnabled(true);
    reportSlowOperation("db.query", 1234.6, { table: "messages" });
    expect(calls).toEqual(["crumb:perf:warning:slow db.query took 1235ms", "log:warn:perf.slow_operation"]);
  });

  it("is silent when enabled without a provider", () => {
    setTelemetryEnabled(true);
    const fn = vi.fn(() => "ran");
    expect(withSpan("x", "cache", {}, fn)).toBe("ran");
    expect(() => captureError("x")).not.toThrow();
  });
});
