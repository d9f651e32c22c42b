import { base64ToBytes } from "@corvanta/core/utils/base64";

import { fileUriToPath } from "./attachmentHooks";

/** Reads a local file the user picked or dropped, as base64; registered by the platform at start-up. */
export type ComposeFileReader = (path: string) => Promise<string>;

let fileReader: ComposeFileReader | null = null;

export function registerComposeFileReader(reader: ComposeFileReader | null): void {
  fileReader = reader;
}

/** The bytes behind an attachment's URI: fetched for blob and web URIs, read from disk otherwise. */
export async function readUriAsBytes(uri: string): Promise<Uint8Array> {
  if (/^(blob|https?):/i.test(uri)) {
    const response = await fetch(uri);
    if (!response.ok) {
      throw new Error(`[readUriAsBytes] fetch failed for ${uri}: HTTP ${response.status}`);
    }
    return new Uint8Array(await response.arrayBuffer());
  }
  if (!fileReader) throw new Error("[readUriAsBytes] no file reader registered");
  return base64ToBytes(await fileReader(fileUriToPath(uri)));
}
