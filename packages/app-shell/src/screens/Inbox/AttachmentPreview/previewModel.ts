import { formatAttachmentSize } from "../ReadingPane/AttachmentList";

export type ViewerKind = "image" | "pdf" | "text" | "unsupported";

/** The viewer for a content type, by its lower-cased value. */
export function viewerKindOf(contentType: string): ViewerKind {
  const type = contentType.trim().toLowerCase();
  if (type.startsWith("image/")) return "image";
  if (type === "application/pdf") return "pdf";
  if (type.startsWith("text/")) return "text";
  return "unsupported";
}

/** Whether the image viewer plays the type frame by frame (from its bytes) rather than showing it still. */
export const playsFrames = (contentType: string): boolean => contentType.toLowerCase() === "image/gif";

/** A type the image viewer shows still, from an address alone. */
export const showsStillImage = (contentType: string): boolean =>
  viewerKindOf(contentType) === "image" && !playsFrames(contentType);

/** The last two "/"-separated parts of a saved path; a path without "/" is shown whole. */
export function savedPathTail(path: string): string {
  if (!path.includes("/")) return path;
  return path.split("/").filter(Boolean).slice(-2).join("/");
}

/** The header's line under the name: type, size and, after a save, where it went. */
export function previewMetaLine(contentType: string, size: number, savedPath: string | null): string {
  const line = `${contentType} · ${formatAttachmentSize(size)}`;
  return savedPath ? `${line} · Saved to ${savedPathTail(savedPath)}` : line;
}

export const saveButtonLabel = (saving: boolean, savedPath: string | null): string =>
  saving ? "Saving…" : savedPath ? "Save again" : "Save to Downloads";
