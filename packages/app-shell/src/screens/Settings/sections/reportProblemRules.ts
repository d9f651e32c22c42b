import type { ProblemCategory } from "@corvanta/core/features/problemReport/problemReportTypes";
import { SubmitProblemReportError } from "@corvanta/core/features/problemReport/problemReportTypes";

export const CATEGORY_LABELS: Readonly<Record<ProblemCategory, string>> = {
  crash: "Crash / freeze",
  sync: "Sync / missing mail",
  notifications: "Notifications",
  compose: "Compose / send",
  accounts: "Accounts / login",
  other: "Something else",
};

/** Empty is valid; otherwise non-empty parts around one "@", a dot in the domain, no white space. */
export function isReplyToValid(value: string): boolean {
  const text = value.trim();
  if (text === "") return true;
  if (/\s/.test(text)) return false;
  const parts = text.split("@");
  if (parts.length !== 2) return false;
  const [local = "", domain = ""] = parts;
  if (local === "" || domain === "") return false;
  const dot = domain.indexOf(".");
  return dot > 0 && dot < domain.length - 1;
}

/** What the form shows for a failed send. */
export function messageForReportError(error: unknown): string {
  if (error instanceof SubmitProblemReportError) {
    switch (error.code) {
      case "empty_description":
        return "Please describe the problem before sending.";
      case "not_signed_in":
        return "You need to be signed in to send a report.";
      case "archive_failed":
        return "Could not attach diagnostics, but you can still send the report.";
      case "request_failed":
        if (error.status === 429) return "You’ve sent several reports recently. Please try again later.";
        if (error.status === 413) return "The diagnostic bundle was too large. Try sending without logs.";
        return "Could not send your report. Please check your connection and try again.";
    }
  }
  return "Could not send your report. Please try again.";
}
