import { redactLogMessage } from "@corvanta/core/observability/redact";
import type { SupportLogsArchive } from "@corvanta/core/platform/supportLogs/supportLogArchive";
import { registerSupportLogsProvider } from "@corvanta/core/platform/supportLogs/supportLogsProvider";

import { invoke } from "./shell";

export const RUNTIME_LOG_ENTRY = "corvanta-runtime.log";

/**
 * The runtime log as the host keeps it. Page lines were redacted when they
 * were written, but the host's own lines were not: the archive leaves the
 * device, so the whole text is redacted once more.
 */
async function createDesktopArchive(platform: "linux" | "windows", now: Date): Promise<SupportLogsArchive> {
  // The zip code builds its tables when evaluated, so it loads with the first archive, not at start-up.
  const { createSupportLogArchiveAttachment, jsonFileText } =
    await import("@corvanta/core/platform/supportLogs/supportLogArchive");
  const log = redactLogMessage(await invoke<string>("read_runtime_log"));
  const diagnostics = {
    platform,
    generatedAt: now.toISOString(),
    logFile: RUNTIME_LOG_ENTRY,
    logSize: log.length,
  };
  const attachment = createSupportLogArchiveAttachment({
    platform,
    now,
    files: [
      { name: RUNTIME_LOG_ENTRY, text: log },
      { name: "diagnostics.json", text: jsonFileText(diagnostics) },
    ],
  });
  return { platform, attachment };
}

/** The desktop archive: the runtime log and a short description; extra files are not taken. */
export function registerDesktopSupportLogsProvider(platform: "linux" | "windows"): void {
  registerSupportLogsProvider({ createArchive: (now = new Date()) => createDesktopArchive(platform, now) });
}
