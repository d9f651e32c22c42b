/** Where reports for a key go: "https://<public key>@<host>[/<path>]/<project>". */
export interface ReportingDsn {
  dsn: string;
  publicKey: string;
  /** The ingestion address for envelopes, key included. */
  envelopeUrl: string;
}

/** Parses a reporting key; anything unusable means reporting stays off. */
export function parseDsn(text: string | undefined): ReportingDsn | null {
  if (!text?.trim()) return null;
  let url: URL;
  try {
    url = new URL(text.trim());
  } catch {
    return null;
  }
  if ((url.protocol !== "https:" && url.protocol !== "http:") || !url.username) return null;
  const segments = url.pathname.split("/").filter(Boolean);
  const project = segments.pop();
  if (!project || !/^\d+$/.test(project)) return null;
  const prefix = segments.length ? `/${segments.join("/")}` : "";
  const envelopeUrl =
    `${url.protocol}//${url.host}${prefix}/api/${project}/envelope/` +
    `?sentry_key=${encodeURIComponent(url.username)}&sentry_version=7`;
  return { dsn: text.trim(), publicKey: url.username, envelopeUrl };
}
