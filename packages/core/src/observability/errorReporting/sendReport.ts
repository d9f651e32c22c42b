import type { ReportingDsn } from "./dsn";
import type { ReportEvent } from "./reportEvent";

/** Posts one event as an envelope; resolves whether or not it arrived. */
export async function sendReport(
  target: ReportingDsn,
  event: ReportEvent,
  fetchFn: typeof fetch = (input, init) => fetch(input, init),
): Promise<boolean> {
  const header = { event_id: event.event_id, sent_at: new Date().toISOString(), dsn: target.dsn };
  const body = `${JSON.stringify(header)}\n${JSON.stringify({ type: "event" })}\n${JSON.stringify(event)}\n`;
  try {
    const response = await fetchFn(target.envelopeUrl, {
      method: "POST",
      headers: { "Content-Type": "application/x-sentry-envelope" },
      body,
      // A start-up failure is often followed by the page going away.
      keepalive: true,
      credentials: "omit",
    });
    return response.ok;
  } catch {
    return false;
  }
}
