import type {
  BreadcrumbCategory,
  SeverityLevel,
  SpanOp,
  TelemetryAttributes,
  TelemetryEnrichment,
} from "./telemetryVocabulary";

/** What a reporting client offers shared code; shared code never sees the client. */
export interface TelemetryProvider {
  withSpan<T>(name: string, op: SpanOp, attrs: TelemetryAttributes, fn: () => T): T;
  tagActiveSpan(attrs: TelemetryAttributes): void;
  breadcrumb(
    category: BreadcrumbCategory,
    message: string,
    data: TelemetryAttributes | undefined,
    level: SeverityLevel,
  ): void;
  captureError(err: unknown, enrichment?: TelemetryEnrichment): void;
  captureMessage(message: string, level: SeverityLevel, enrichment?: TelemetryEnrichment): void;
  setUser(id: string | null): void;
  log(level: SeverityLevel | "warn", message: string, attrs?: TelemetryAttributes): void;
}

let provider: TelemetryProvider | null = null;
let enabled = false;

export function registerTelemetry(next: TelemetryProvider): void {
  provider = next;
}

export function unregisterTelemetry(): void {
  provider = null;
}

export function setTelemetryEnabled(value: boolean): void {
  enabled = value;
}

export function isTelemetryEnabled(): boolean {
  return enabled;
}

// "enabled" is checked first: off means nothing is asked of the provider.
function active(): TelemetryProvider | null {
  return enabled ? provider : null;
}

export function withSpan<T>(name: string, op: SpanOp, attrs: TelemetryAttributes, fn: () => T): T {
  const current = active();
  return current ? current.withSpan(name, op, attrs, fn) : fn();
}

export function tagActiveSpan(attrs: TelemetryAttributes): void {
  active()?.tagActiveSpan(attrs);
}

export function breadcrumb(
  category: BreadcrumbCategory,
  message: string,
  data?: TelemetryAttributes,
  level: SeverityLevel = "info",
): void {
  active()?.breadcrumb(category, message, data, level);
}

export function captureError(err: unknown, enrichment?: TelemetryEnrichment): void {
  active()?.captureError(err, enrichment);
}

export function captureMessage(
  message: string,
  level: SeverityLevel = "info",
  enrichment?: TelemetryEnrichment,
): void {
  active()?.captureMessage(message, level, enrichment);
}

export function setTelemetryUser(id: string | null): void {
  active()?.setUser(id);
}

export function log(level: SeverityLevel | "warn", message: string, attrs?: TelemetryAttributes): void {
  active()?.log(level, message, attrs);
}
