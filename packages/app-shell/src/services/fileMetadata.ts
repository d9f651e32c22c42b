import { loudSlot } from "@corvanta/core/platform/serviceRegistry";

export interface FileMetadata {
  contentType: string;
  size: number;
  name: string;
}

export type StatFile = (path: string) => Promise<FileMetadata>;

const slot = loudSlot<StatFile>("statFile", "registerFileMetadata");

export const registerFileMetadata = slot.register;

export function statFile(path: string): Promise<FileMetadata> {
  return slot.get()(path);
}

/** A "file://" URI as a path (URI-decoded); any other text as it is. */
export function fileUriToPath(uri: string): string {
  if (!uri.startsWith("file://")) return uri;
  const rest = uri.slice("file://".length);
  try {
    return decodeURIComponent(rest);
  } catch {
    return rest;
  }
}
