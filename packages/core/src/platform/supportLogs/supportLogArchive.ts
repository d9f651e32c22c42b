import { strToU8, zipSync, type Zippable } from "fflate";

import { getPlatformCapabilityReport } from "../capabilities";

export const CAPABILITIES_ENTRY = "platform-capabilities.json";

/** One file of the archive: text is written as UTF-8. */
export interface SupportLogFile {
  name: string;
  text?: string;
  data?: Uint8Array;
}

/** The archive as a mail attachment record, ready to be sent. */
export interface SupportLogAttachment {
  id: string;
  filename: string;
  contentType: "application/zip";
  size: number;
  inline: false;
  contentId: null;
  data: Uint8Array;
}

export interface SupportLogsArchive {
  platform: string;
  attachment: SupportLogAttachment;
}

export function platformToken(platform: string): string {
  return (
    platform
      .trim()
      .toLowerCase()
      .replace(/[^a-z0-9_-]+/g, "-") || "unknown"
  );
}

/** ISO-8601 UTC, safe in a file name. */
export function archiveTimestamp(now: Date): string {
  return now.toISOString().replace(/[:.]/g, "-");
}

// Entries stay flat: whoever unzips the archive must not be able to write elsewhere.
function checkEntryName(name: string): void {
  if (!name || name === "." || name.includes("/") || name.includes("\\") || name.includes("..")) {
    throw new Error(`unsafe support log archive entry: ${name}`);
  }
}

export const jsonFileText = (value: unknown): string => `${JSON.stringify(value, null, 2)}\n`;

export function createSupportLogArchiveAttachment({
  platform,
  now = new Date(),
  files,
}: {
  platform: string;
  now?: Date;
  files: readonly SupportLogFile[];
}): SupportLogAttachment {
  const entries: Zippable = {};
  for (const file of files) {
    checkEntryName(file.name);
    if (Object.hasOwn(entries, file.name))
      throw new Error(`duplicate support log archive entry: ${file.name}`);
    entries[file.name] = file.data ?? strToU8(file.text ?? "");
  }
  const report = getPlatformCapabilityReport();
  if (report && !Object.hasOwn(entries, CAPABILITIES_ENTRY)) {
    entries[CAPABILITIES_ENTRY] = strToU8(jsonFileText(report));
  }
  const data = zipSync(entries, { level: 6, mtime: now });
  const name = `${platformToken(platform)}-${archiveTimestamp(now)}`;
  return {
    id: `support-logs-${name}`,
    filename: `corvanta-support-logs-${name}.zip`,
    contentType: "application/zip",
    size: data.length,
    inline: false,
    contentId: null,
    data,
  };
}
