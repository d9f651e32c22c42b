// Closed vocabularies: telemetry fields hold these values and identifiers
// only, so free-form personal data has nowhere to go.
export type TelemetryProviderName =
  "jmap" | "gmail" | "microsoft" | "fastmail" | "imap" | "proton" | "tuta" | "dav";
export type TelemetryMailboxRole = "inbox" | "sent" | "drafts" | "trash" | "archive" | "spam" | "other";
export type SpanOp =
  "app.sync" | "app.action" | "app.boot" | "app.ui" | "http.client" | "db.query" | "db.transaction" | "cache";
export type BreadcrumbCategory =
  | "sync"
  | "inbox"
  | "auth"
  | "oauth"
  | "push"
  | "jmap-sse"
  | "notification"
  | "swipe"
  | "delegation"
  | "vault"
  | "lifecycle"
  | "circuit-breaker"
  | "perf";
export type SeverityLevel = "debug" | "info" | "warning" | "error" | "fatal" | "log";

/** Values a tag, context field or span attribute may hold. */
export type TelemetryValue = string | number | boolean | null;

export interface TelemetryTags {
  provider?: TelemetryProviderName;
  mailboxRole?: TelemetryMailboxRole;
  accountId?: string;
  stage?: string;
  [key: string]: TelemetryValue | undefined;
}
export type TelemetryAttributes = Record<string, TelemetryValue>;
export interface TelemetryEnrichment {
  tags?: TelemetryTags;
  contexts?: Record<string, TelemetryAttributes>;
}
