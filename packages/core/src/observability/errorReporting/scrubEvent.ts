import { redactLogMessage } from "../redact";

import type { ReportEvent } from "./reportEvent";

function redactDeep(value: unknown): unknown {
  if (typeof value === "string") return redactLogMessage(value);
  if (Array.isArray(value)) return value.map(redactDeep);
  if (typeof value === "object" && value !== null) {
    return Object.fromEntries(Object.entries(value).map(([key, inner]) => [key, redactDeep(inner)]));
  }
  return value;
}

function originAndPath(url: string): string {
  try {
    const parsed = new URL(url);
    return `${parsed.origin}${parsed.pathname}`;
  } catch {
    return url.split(/[?#]/)[0] ?? "";
  }
}

/**
 * What a report may carry off the device: no query strings, request bodies,
 * addresses, names or IP addresses, and every text redacted like a log line.
 */
export function scrubEvent(event: ReportEvent): ReportEvent {
  const scrubbed = structuredClone(event);
  if (scrubbed.request) {
    delete scrubbed.request.data;
    if (scrubbed.request.url) scrubbed.request.url = originAndPath(scrubbed.request.url);
  }
  if (scrubbed.user) {
    delete scrubbed.user.email;
    delete scrubbed.user.username;
    delete scrubbed.user.ip_address;
  }
  return redactDeep(scrubbed) as ReportEvent;
}
