/** "512 B", "1.5 KB", "2.0 MB", "1.25 GB". */
export function formatAttachmentSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 ** 2) return `${(bytes / 1024).toFixed(1)} KB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(1)} MB`;
  return `${(bytes / 1024 ** 3).toFixed(2)} GB`;
}

/** The upper-cased part after "/" of the content type, or "file". */
export function attachmentTypeLabel(contentType: string): string {
  const subtype = contentType.split("/")[1]?.trim();
  return subtype ? subtype.toUpperCase() : "file";
}

export type AttachmentTint = "accent" | "danger" | "neutral";

const ARCHIVES = /zip|x-tar|x-7z|x-rar|gzip|x-bzip/;
const DOCUMENTS = /pdf|msword|wordprocessing|spreadsheet|ms-excel|presentation|powerpoint|opendocument/;

/** Images, documents, sheets, text, PDF, video and audio in the accent colour; archives as danger; others neutral. */
export function attachmentTint(contentType: string): AttachmentTint {
  const type = contentType.toLowerCase();
  if (ARCHIVES.test(type)) return "danger";
  if (/^(image|video|audio|text)\//.test(type) || DOCUMENTS.test(type)) return "accent";
  return "neutral";
}
