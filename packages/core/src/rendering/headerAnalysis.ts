import type { Email } from "../models/email";
import { registrableDomain, sameRegistrableDomain } from "./registrableDomain";

export type HeaderSignalKind =
  | "spf-pass"
  | "spf-fail"
  | "spf-softfail"
  | "spf-none"
  | "dkim-pass"
  | "dkim-fail"
  | "dkim-none"
  | "dmarc-pass"
  | "dmarc-fail"
  | "dmarc-none"
  | "display-name-spoof"
  | "reply-to-mismatch"
  | "reply-to-related"
  | "return-path-mismatch"
  | "headers-unavailable";

export type SignalSeverity = "info" | "warn" | "fail";
export type AuthResult = "pass" | "fail" | "softfail" | "none" | "unknown";
export type HeaderVerdict = "safe" | "caution" | "suspicious";

export interface HeaderSignal {
  kind: HeaderSignalKind;
  severity: SignalSeverity;
  message: string;
}

export interface HeaderAnalysis {
  verdict: HeaderVerdict;
  signals: HeaderSignal[];
  spf: AuthResult;
  dkim: AuthResult;
  dmarc: AuthResult;
}

export type HeaderSource = Pick<Email, "from" | "replyTo" | "headers">;

/** A header's value by name, ignoring case; undefined when absent. */
export function headerValue(headers: Record<string, string> | undefined, name: string): string | undefined {
  if (!headers) return undefined;
  const wanted = name.toLowerCase();
  for (const [key, value] of Object.entries(headers)) if (key.toLowerCase() === wanted) return value;
  return undefined;
}

function authResult(results: string, mechanism: string): AuthResult {
  const match = new RegExp(
    String.raw`\b${mechanism}\s*=\s*(pass|fail|softfail|neutral|none|temperror|permerror)\b`,
    "i",
  ).exec(results);
  switch (match?.[1]?.toLowerCase()) {
    case "pass":
      return "pass";
    case "fail":
    case "permerror":
      return "fail";
    case "softfail":
      return "softfail";
    case undefined:
      return "unknown";
    default:
      return "none";
  }
}

const AUTH_MESSAGES: Record<string, Partial<Record<AuthResult, [SignalSeverity, string]>>> = {
  spf: {
    pass: ["info", "SPF passed"],
    fail: ["fail", "SPF failed — sender IP not authorized for this domain"],
    softfail: ["warn", "SPF soft-failed — sender IP probably not authorized"],
    none: ["warn", "SPF not configured for the sending domain"],
  },
  dkim: {
    pass: ["info", "DKIM signature valid"],
    fail: ["fail", "DKIM signature failed verification"],
    none: ["warn", "No DKIM signature"],
  },
  dmarc: {
    pass: ["info", "DMARC alignment passed"],
    fail: ["fail", "DMARC alignment failed"],
    none: ["warn", "No DMARC policy for the sending domain"],
  },
};

const domainOfAddress = (address: string) => {
  const at = address.lastIndexOf("@");
  return at < 0 ? null : registrableDomain(address.slice(at + 1));
};

/** The domain a display name claims, from an address in it or a dotted host name. */
function apparentDomain(name: string): string | null {
  const address = /[\w.+-]+@([\w.-]+\.[a-z]{2,})/i.exec(name);
  if (address?.[1]) return registrableDomain(address[1]);
  const run = /[a-z0-9-]+(?:\.[a-z0-9-]+)+/i.exec(name)?.[0];
  if (!run || !/\.[a-z]{2,}$/i.test(run)) return null;
  return registrableDomain(run);
}

/** Authentication results and sender, reply and bounce domains rolled into one verdict. */
export function analyzeHeaders(message: HeaderSource): HeaderAnalysis {
  const headers = message.headers ?? {};
  const results = headerValue(headers, "authentication-results") ?? "";
  const spf = authResult(results, "spf");
  const dkim = authResult(results, "dkim");
  const dmarc = authResult(results, "dmarc");
  const signals: HeaderSignal[] = [];
  for (const [mechanism, result] of [
    ["spf", spf],
    ["dkim", dkim],
    ["dmarc", dmarc],
  ] as const) {
    const entry = AUTH_MESSAGES[mechanism]?.[result];
    if (entry)
      signals.push({
        kind: `${mechanism}-${result}` as HeaderSignalKind,
        severity: entry[0],
        message: entry[1],
      });
  }

  const senderDomain = domainOfAddress(message.from.email) ?? "";
  const name = message.from.name?.trim() ?? "";
  if (name) {
    const claimed = apparentDomain(name);
    if (claimed && claimed !== senderDomain) {
      signals.push({
        kind: "display-name-spoof",
        severity: "fail",
        message: `Display name claims "${claimed}" but the message is from "${senderDomain}"`,
      });
    }
  }

  if (message.replyTo.length > 0 && senderDomain) {
    const domains = message.replyTo
      .map((address) => domainOfAddress(address.email))
      .filter((domain): domain is string => domain !== null);
    if (domains.some((domain) => domain !== senderDomain)) {
      const list = domains.join(", ");
      signals.push(
        dmarc === "pass"
          ? {
              kind: "reply-to-mismatch",
              severity: "warn",
              message: `Reply-To uses ${list} — different domain than sender (${senderDomain})`,
            }
          : {
              kind: "reply-to-mismatch",
              severity: "fail",
              message: `Replies would go to ${list} — different domain than sender (${senderDomain})`,
            },
      );
    }
  }

  const returnPath = headerValue(headers, "return-path");
  if (returnPath !== undefined && senderDomain) {
    const path = returnPath.replace(/^</, "").replace(/>$/, "").trim();
    const bounce = path.includes("@") ? domainOfAddress(path) : registrableDomain(path);
    if (bounce && !sameRegistrableDomain(bounce, senderDomain)) {
      signals.push({
        kind: "return-path-mismatch",
        severity: "warn",
        message: `Bounce path is ${bounce} — different domain than sender (${senderDomain})`,
      });
    }
  }

  const headerCount = Object.keys(headers).length;
  if (
    headerCount === 0 ||
    (headerValue(headers, "authentication-results") === undefined &&
      returnPath === undefined &&
      headerCount <= 4)
  ) {
    signals.push({
      kind: "headers-unavailable",
      severity: "warn",
      message: "This provider does not expose full message headers — verdict based on visible fields only",
    });
  }

  const verdict: HeaderVerdict = signals.some((s) => s.severity === "fail")
    ? "suspicious"
    : signals.some((s) => s.severity === "warn")
      ? "caution"
      : "safe";
  return { verdict, signals, spf, dkim, dmarc };
}
