import { base64ByteLength } from "../../utils/base64";

import type { ReportAttachmentDraft } from "./problemReportTypes";

export const MAX_REPORT_FILES = 5;
export const MAX_REPORT_FILE_BYTES = 10 * 1024 * 1024;
export const MAX_REPORT_TOTAL_BYTES = 25 * 1024 * 1024;

/** A file chosen in the attachment picker. */
export interface PickedFile {
  uri: string;
  name: string;
  size: number;
  contentType: string;
}

/** The compose-attachment picker and its reader. */
export interface ReportFilePicker {
  pickComposeAttachments(): Promise<PickedFile[]>;
  readPickedFileBase64(file: PickedFile): Promise<string | null>;
}

export interface PickReportAttachmentsResult {
  files: ReportAttachmentDraft[];
  error: string | null;
}

async function readAccepted(
  picked: readonly PickedFile[],
  existing: readonly ReportAttachmentDraft[],
  picker: ReportFilePicker,
): Promise<ReportAttachmentDraft[]> {
  const names = new Set(existing.map(({ filename }) => filename));
  const accepted: ReportAttachmentDraft[] = [];
  for (const file of picked) {
    if (names.has(file.name)) continue;
    const base64 = await picker.readPickedFileBase64(file).catch(() => null);
    if (base64 === null) continue;
    names.add(file.name);
    accepted.push({
      filename: file.name,
      contentType: file.contentType,
      size: base64ByteLength(base64),
      base64,
    });
  }
  return accepted;
}

function limitBreach(
  existing: readonly ReportAttachmentDraft[],
  accepted: readonly ReportAttachmentDraft[],
): string | null {
  if (existing.length + accepted.length > MAX_REPORT_FILES) return "You can attach up to 5 files.";
  if (accepted.some(({ size }) => size > MAX_REPORT_FILE_BYTES)) return "Each file must be under 10 MB.";
  const total = [...existing, ...accepted].reduce((sum, { size }) => sum + size, 0);
  return total > MAX_REPORT_TOTAL_BYTES ? "Attachments must total under 25 MB." : null;
}

/** Adds the files the user picks; a batch that breaks a limit is refused whole. Never throws. */
export async function pickReportAttachments(
  existing: readonly ReportAttachmentDraft[],
  picker: ReportFilePicker,
): Promise<PickReportAttachmentsResult> {
  const unchanged = { files: [...existing], error: null };
  let picked: PickedFile[];
  try {
    picked = await picker.pickComposeAttachments();
  } catch {
    return unchanged;
  }
  const accepted = await readAccepted(picked, existing, picker);
  if (accepted.length === 0) return unchanged;
  const error = limitBreach(existing, accepted);
  return error ? { files: [...existing], error } : { files: [...existing, ...accepted], error: null };
}
