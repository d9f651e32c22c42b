import { isSecretName, redactLogMessage } from "@corvanta/core/observability/redact";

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

/**
 * A console call's arguments as one redacted line for the runtime log. An
 * argument that follows one naming a secret ("access_token", tok) is the
 * secret itself, whatever it looks like.
 */
export function consoleLine(args: readonly unknown[]): string {
  const parts = args.map((arg, i) => {
    const previous = args[i - 1];
    return typeof previous === "string" && isSecretName(previous) ? "[REDACTED]" : describe(arg);
  });
  return redactLogMessage(parts.join(" "));
}
