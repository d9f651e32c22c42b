import { breadcrumb, log } from "./telemetry";
import type { TelemetryAttributes } from "./telemetryVocabulary";

export function reportSlowOperation(label: string, durationMs: number, attrs?: TelemetryAttributes): void {
  const ms = Math.round(durationMs);
  breadcrumb("perf", `slow ${label} took ${ms}ms`, attrs, "warning");
  log("warn", "perf.slow_operation", { label, durationMs: ms, ...attrs });
}
