import type { ExtraSupportFile } from "../../platform/supportLogs/supportLogsProvider";

export const PROBLEM_CATEGORIES = ["crash", "sync", "notifications", "compose", "accounts", "other"] as const;
export type ProblemCategory = (typeof PROBLEM_CATEGORIES)[number];

/** A file the user picked for the report; size is the decoded byte length. */
export interface ReportAttachmentDraft {
  filename: string;
  contentType: string;
  size: number;
  base64: string;
}

export interface SubmitProblemReportInput {
  description: string;
  replyToEmail?: string;
  category?: ProblemCategory;
  /** Defaults to true. */
  includeLogs?: boolean;
  extraFiles?: ExtraSupportFile[];
  attachments?: ReportAttachmentDraft[];
  /** Absent or null sends the report anonymously. */
  sessionToken?: string | null;
}

export interface SubmitProblemReportResult {
  attachedLogs: boolean;
  attachmentName: string | null;
  attachedFileCount: number;
}

export type SubmitProblemReportErrorCode =
  "empty_description" | "not_signed_in" | "archive_failed" | "request_failed";

export class SubmitProblemReportError extends Error {
  constructor(
    readonly code: SubmitProblemReportErrorCode,
    message: string,
    /** The HTTP status; 0 when there was none. */
    readonly status = 0,
  ) {
    super(message);
    this.name = "SubmitProblemReportError";
  }
}
