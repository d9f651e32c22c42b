import type { ReportingDsn } from "./dsn";
import { exceptionEvent, type ReportEvent } from "./reportEvent";
import { scrubEvent } from "./scrubEvent";
import { sendReport } from "./sendReport";

export interface ReportingClientOptions {
  target: ReportingDsn;
  release: string;
  environment: "production" | "development";
  /** Share of operations traced; this client reports errors only and keeps it for the record. */
  tracesSampleRate: number;
  ignoreErrors: RegExp[];
  /** Last word before sending: null drops the event. */
  beforeSend(event: ReportEvent): ReportEvent | null;
  fetchFn?: typeof fetch;
  userAgent?: string;
  pageUrl?: () => string | undefined;
}

export interface ReportingClient {
  /** Resolves once the report was sent or dropped. */
  captureException(error: unknown, extra?: Record<string, unknown>): Promise<void>;
  close(): void;
}

export function createReportingClient(options: ReportingClientOptions): ReportingClient {
  let closed = false;
  return {
    async captureException(error, extra) {
      if (closed) return;
      const event = exceptionEvent(error);
      const message = event.exception?.values[0]?.value ?? "";
      if (options.ignoreErrors.some((pattern) => pattern.test(message))) return;
      event.release = options.release;
      event.environment = options.environment;
      if (extra) event.extra = { ...event.extra, ...extra };
      const url = options.pageUrl?.();
      event.request = {
        ...(url ? { url } : {}),
        ...(options.userAgent ? { headers: { "User-Agent": options.userAgent } } : {}),
      };
      const filtered = options.beforeSend(event);
      if (!filtered || closed) return;
      await sendReport(options.target, scrubEvent(filtered), options.fetchFn);
    },
    close() {
      closed = true;
    },
  };
}
