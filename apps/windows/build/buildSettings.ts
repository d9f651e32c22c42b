import { readFileSync } from "node:fs";
import { resolve } from "node:path";

/** The settings fixed for each build; an environment variable of the same role overrides one. */
export interface BuildSettings {
  apiBase: string;
  supportEmail: string;
  errorReportingDsn: string;
  /** The favicon service for senders' logos; empty: letters only. */
  faviconServiceBase: string;
  /** Where a Secure Send link's recipient opens the message. */
  secureSendViewerBase: string;
  origins: {
    googleApis: string;
    googleUserContent: string;
    googleAccounts: string;
    google: string;
    microsoftLogin: string;
    outlook: string;
    fastmailApi: string;
    fastmailUserContent: string;
    protonApi: string;
    protonVerify: string;
  };
}

const SETTINGS_FILE = resolve(import.meta.dirname, "../../../config/build-settings.json");

export function loadBuildSettings(env: Record<string, string | undefined>): BuildSettings {
  const settings = JSON.parse(readFileSync(SETTINGS_FILE, "utf8")) as BuildSettings;
  return {
    ...settings,
    apiBase: env.VITE_CORVANTA_API_BASE || settings.apiBase,
    supportEmail: env.VITE_CORVANTA_SUPPORT_EMAIL || settings.supportEmail,
    errorReportingDsn: env.VITE_CORVANTA_ERROR_REPORTING_DSN || settings.errorReportingDsn,
    faviconServiceBase: env.VITE_CORVANTA_FAVICON_BASE ?? settings.faviconServiceBase,
    secureSendViewerBase: env.VITE_CORVANTA_SECURE_VIEWER_BASE || settings.secureSendViewerBase,
  };
}

function originOf(url: string): string | undefined {
  try {
    return url ? new URL(url).origin : undefined;
  } catch {
    return undefined;
  }
}

/**
 * The security policy of each page, as its meta element states it. The error
 * reporting origin joins connect-src only in a build that reports errors.
 */
export function pagePolicy(page: "index" | "menubar", settings: BuildSettings): string {
  const o = settings.origins;
  const connect =
    page === "index"
      ? [
          o.googleApis,
          o.googleUserContent,
          o.googleAccounts,
          o.google,
          o.microsoftLogin,
          o.outlook,
          o.fastmailApi,
          o.fastmailUserContent,
          o.protonApi,
          o.protonVerify,
        ]
      : [
          o.googleApis,
          o.googleUserContent,
          o.googleAccounts,
          o.microsoftLogin,
          o.outlook,
          o.fastmailApi,
          o.fastmailUserContent,
        ];
  const connectSrc = ["'self'", originOf(settings.apiBase), ...connect, originOf(settings.errorReportingDsn)]
    .filter((source): source is string => Boolean(source))
    .join(" ");
  const frameSrc = page === "index" ? `'self' blob: ${o.protonVerify}` : "'self' blob:";
  return [
    "default-src 'self'",
    "script-src 'self'",
    "style-src 'self' 'unsafe-inline'",
    "img-src 'self' data: blob: https:",
    "font-src 'self' data:",
    // Workers only from the page's own assets (PDF rendering, sealing).
    "worker-src 'self'",
    `connect-src ${connectSrc}`,
    `frame-src ${frameSrc}`,
    "object-src 'none'",
    "base-uri 'none'",
    "form-action 'self'",
  ].join("; ");
}
