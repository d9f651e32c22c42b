import { randomUuid } from "../../utils/uuid";

import { parseStackFrames, type StackFrame } from "./stackFrames";

export type ReportLevel = "debug" | "info" | "warning" | "error" | "fatal" | "log";

/** One error report, in the ingestion service's event form. */
export interface ReportEvent {
  event_id: string;
  timestamp: number;
  platform: "javascript";
  level: ReportLevel;
  logger?: string;
  release?: string;
  environment?: string;
  message?: string;
  tags?: Record<string, string>;
  extra?: Record<string, unknown>;
  exception?: { values: Array<{ type: string; value: string; stacktrace?: { frames: StackFrame[] } }> };
  request?: { url?: string; data?: unknown; headers?: Record<string, string> };
  user?: Record<string, unknown>;
}

export function errorParts(error: unknown): { type: string; value: string; stack?: string } {
  if (error instanceof Error) {
    return {
      type: error.name || "Error",
      value: error.message,
      ...(error.stack ? { stack: error.stack } : {}),
    };
  }
  if (typeof error === "string") return { type: "Error", value: error };
  let value: string;
  try {
    value = JSON.stringify(error) ?? String(error);
  } catch {
    value = String(error);
  }
  return { type: "Error", value };
}

export function exceptionEvent(error: unknown, level: ReportLevel = "error"): ReportEvent {
  const { type, value, stack } = errorParts(error);
  const frames = parseStackFrames(stack);
  return {
    event_id: randomUuid().replace(/-/g, ""),
    timestamp: Date.now() / 1000,
    platform: "javascript",
    level,
    exception: { values: [{ type, value, ...(frames.length ? { stacktrace: { frames } } : {}) }] },
    ...(stack ? { extra: { stack } } : {}),
  };
}
