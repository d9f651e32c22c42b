import { createLogger } from "../../observability/logger";
import { api } from "../../platform/backend/api";
import { getClientAppVersion, getClientBuildNumber } from "../../platform/backend/clientIdentity";
import { getPlatformCapabilityReport } from "../../platform/capabilities";
import type { SupportLogsArchive } from "../../platform/supportLogs/supportLogArchive";
import {
  createSupportLogsArchive,
  hasSupportLogsProvider,
} from "../../platform/supportLogs/supportLogsProvider";
import { bytesToBase64 } from "../../utils/base64";

import {
  SubmitProblemReportError,
  type SubmitProblemReportInput,
  type SubmitProblemReportResult,
} from "./problemReportTypes";

export const PROBLEM_REPORT_PATH = "/api/support/report";

const log = createLogger("corvanta.supportReport");

export interface SubmitProblemReportDeps {
  api?: typeof api;
  createArchive?: typeof createSupportLogsArchive;
  hasProvider?: () => boolean;
}

// Logs are a courtesy: a report without them is still worth sending.
async function tryArchive(
  input: SubmitProblemReportInput,
  deps: Required<SubmitProblemReportDeps>,
): Promise<SupportLogsArchive | null> {
  if (input.includeLogs === false || !deps.hasProvider()) return null;
  try {
    return await deps.createArchive(new Date(), input.extraFiles);
  } catch (error) {
    log.warn(
      `[supportReport] could not attach diagnostics: ${error instanceof Error ? error.message : String(error)}`,
    );
    return null;
  }
}

/** Optional members are left out, never sent as null. */
function reportBody(
  description: string,
  input: SubmitProblemReportInput,
  archive: SupportLogsArchive | null,
) {
  const body: Record<string, unknown> = { description };
  const replyTo = input.replyToEmail?.trim();
  if (replyTo) body.replyTo = replyTo;
  if (input.category) body.category = input.category;
  body.platform = getPlatformCapabilityReport()?.platform ?? archive?.platform ?? "unknown";
  const appVersion = getClientAppVersion();
  if (appVersion) body.appVersion = appVersion;
  const buildNumber = getClientBuildNumber();
  if (buildNumber) body.buildNumber = buildNumber;
  if (archive) {
    body.logBase64 = bytesToBase64(archive.attachment.data);
    body.logFilename = archive.attachment.filename;
  }
  const attachments = input.attachments ?? [];
  if (attachments.length > 0) {
    body.attachments = attachments.map(({ filename, contentType, base64 }) => ({
      filename,
      contentType,
      base64,
    }));
  }
  return body;
}

function errorOf(body: unknown): string | null {
  if (typeof body !== "object" || body === null) return null;
  const error = (body as { error?: unknown }).error;
  return typeof error === "string" && error.trim() ? error : null;
}

/** Sends the user's problem report to the maker; throws only what the user must see. */
export async function submitProblemReport(
  input: SubmitProblemReportInput,
  deps: SubmitProblemReportDeps = {},
): Promise<SubmitProblemReportResult> {
  const description = input.description.trim();
  if (!description) {
    throw new SubmitProblemReportError("empty_description", "Please describe the problem before sending.");
  }
  const resolved: Required<SubmitProblemReportDeps> = {
    api: deps.api ?? api,
    createArchive: deps.createArchive ?? createSupportLogsArchive,
    hasProvider: deps.hasProvider ?? hasSupportLogsProvider,
  };
  const archive = await tryArchive(input, resolved);
  const result = await resolved.api<{ success?: boolean; error?: string }>({
    method: "POST",
    path: PROBLEM_REPORT_PATH,
    body: reportBody(description, input, archive),
    sessionToken: input.sessionToken ?? null,
    // The user asked for this: an open breaker must not swallow it.
    bypassBreaker: true,
    allowMissingDeviceId: true,
  });
  if (!result.ok || result.data?.success === false) {
    const message = result.ok
      ? errorOf(result.data)
      : (errorOf(result.body) ?? (result.error?.trim() || null));
    throw new SubmitProblemReportError(
      "request_failed",
      message ?? "Could not send your report. Please try again.",
      result.status,
    );
  }
  return {
    attachedLogs: archive !== null,
    attachmentName: archive?.attachment.filename ?? null,
    attachedFileCount: input.attachments?.length ?? 0,
  };
}
