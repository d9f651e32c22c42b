import { parseDsn, type ReportingDsn } from "@corvanta/core/observability/errorReporting/dsn";

// Fixed when the page is built (VITE_CORVANTA_* in the build's environment);
// read on each call so tests can set them.
export interface BuildSettings {
  version: string;
  development: boolean;
  /** Empty means the build sends no error reports at all. */
  errorReporting: ReportingDsn | null;
  supportEmail: string;
}

export function buildSettings(): BuildSettings {
  const env = import.meta.env;
  return {
    version: env.VITE_CORVANTA_VERSION || "0.0.0-dev",
    development: Boolean(env.DEV),
    errorReporting: parseDsn(env.VITE_CORVANTA_ERROR_REPORTING_DSN),
    supportEmail: env.VITE_CORVANTA_SUPPORT_EMAIL || "support@corvanta.app",
  };
}
