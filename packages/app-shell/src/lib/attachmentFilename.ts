import type { Attachment } from "@corvanta/core/models/attachment";

type Named = Pick<Attachment, "filename" | "contentId">;

/** The trimmed file name; else the content id without angle brackets; else "attachment". */
export function pickAttachmentFilename(attachment: Named): string {
  const name = attachment.filename.trim();
  if (name) return name;
  const contentId = (attachment.contentId ?? "").replace(/[<>]/g, "").trim();
  return contentId || "attachment";
}

/** Most file systems cap a name at 255 bytes. */
export const MAX_FILE_NAME_BYTES = 255;
const MAX_EXTENSION_CHARS = 16;

const isControl = (char: string): boolean => {
  const code = char.codePointAt(0) ?? 0;
  return code < 0x20 || (code >= 0x7f && code <= 0x9f);
};

const utf8Length = (text: string): number => new TextEncoder().encode(text).length;

function withinBytes(text: string, limit: number): string {
  let kept = "";
  for (const char of text) {
    if (utf8Length(kept + char) > limit) break;
    kept += char;
  }
  return kept;
}

/**
 * A name a sender chose, made safe to propose in a folder: its last path
 * component, without control characters or leading dots (no hidden file, no
 * "." or ".."), at most 255 bytes with its extension kept. "attachment" when
 * nothing is left, so a name never picks the folder.
 */
export function safeFileName(name: string): string {
  const last = name.split(/[/\\]/).pop() ?? "";
  const cleaned = [...last]
    .filter((char) => !isControl(char))
    .join("")
    .trim()
    .replace(/^\.+/, "")
    .trim();
  if (!cleaned) return "attachment";
  if (utf8Length(cleaned) <= MAX_FILE_NAME_BYTES) return cleaned;
  const dot = cleaned.lastIndexOf(".");
  const extension = dot > 0 && cleaned.length - dot <= MAX_EXTENSION_CHARS ? cleaned.slice(dot) : "";
  const stem = extension ? cleaned.slice(0, dot) : cleaned;
  return withinBytes(stem, MAX_FILE_NAME_BYTES - utf8Length(extension)) + extension;
}

/** The file name an attachment is saved under. */
export const attachmentSaveName = (attachment: Named): string =>
  safeFileName(pickAttachmentFilename(attachment));
