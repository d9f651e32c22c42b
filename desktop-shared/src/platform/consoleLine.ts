import { redactLogMessage } from "@corvanta/core/observability/redact";

function describe(value: unknown): string {
  if (value === null) return "null";
  if (value === undefined) return "undefined";
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean" || typeof value === "bigint")
    return String(value);
  if (value instanceof Error) return value.stack ? `${value.message}\n${value.stack}` : value.message;
  try {
    return JSON.stringify(value) ?? String(value);
  } catch {
    return String(value);
  }
}

/** A console call's arguments as one redacted line for the runtime log. */
export function consoleLine(args: readonly unknown[]): string {
  return redactLogMessage(args.map(describe).join(" "));
}
