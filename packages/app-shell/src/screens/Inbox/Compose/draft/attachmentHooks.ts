/** A file the user picked or dropped, as compose attaches it. */
export interface PickedFile {
  uri: string;
  name: string;
  size: number;
  contentType: string;
}

export interface NativeFileDropHandlers {
  onDrop: (paths: string[]) => void;
}

/** What the platform gives compose for files: registered at start-up. */
export interface ComposeAttachmentHooks {
  pickComposeAttachments: () => Promise<PickedFile[]>;
  useNativeFileDrop: (handlers: NativeFileDropHandlers) => void;
  readFileBase64: (file: PickedFile) => Promise<string | null>;
  /** The metadata of a dropped path; rejects when it cannot be read. */
  statDroppedFile: (path: string) => Promise<PickedFile>;
}

const CONTENT_TYPES: Readonly<Record<string, string>> = {
  pdf: "application/pdf",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  txt: "text/plain",
  eml: "message/rfc822",
  zip: "application/zip",
  mp3: "audio/mpeg",
  mp4: "video/mp4",
};

/** The part after the last "/" or "\". */
export const fileNameOfPath = (path: string) => path.split(/[/\\]/).pop() ?? path;

/** The content type by the file's extension; "application/octet-stream" for any other. */
export function contentTypeForName(name: string): string {
  const dot = name.lastIndexOf(".");
  const extension = dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
  return CONTENT_TYPES[extension] ?? "application/octet-stream";
}

/** "file://" and the path with every character a URI may not hold percent-encoded. */
export const pathToFileUri = (path: string) =>
  `file://${encodeURI(path.replace(/\\/g, "/")).replace(/[?#]/g, (c) => encodeURIComponent(c))}`;

/** The path behind a "file://" URI (or a bare path as it is). */
export const fileUriToPath = (uri: string) => decodeURIComponent(uri.replace(/^file:\/\//i, ""));

/** A picked or dropped path as compose attaches it. */
export const pickedFileOf = (path: string, size: number): PickedFile => {
  const name = fileNameOfPath(path);
  return { uri: pathToFileUri(path), name, size, contentType: contentTypeForName(name) };
};

let hooks: ComposeAttachmentHooks | null = null;

export function registerComposeAttachmentHooks(registered: ComposeAttachmentHooks | null): void {
  hooks = registered;
}

/** The files the user chose; none when nothing is registered, the user cancels or the picker fails. */
export async function pickComposeAttachments(): Promise<PickedFile[]> {
  if (!hooks) return [];
  try {
    return await hooks.pickComposeAttachments();
  } catch (error) {
    console.warn("[compose] file picker error:", error);
    return [];
  }
}

/** The metadata of each dropped path; paths that cannot be read are left out, with a console line. */
export async function statDroppedFiles(paths: readonly string[]): Promise<PickedFile[]> {
  const registered = hooks;
  if (!registered) return [];
  const results = await Promise.all(
    paths.map((path) =>
      registered.statDroppedFile(path).catch((error: unknown) => {
        console.warn("[compose] failed to stat dropped file:", path, error);
        return null;
      }),
    ),
  );
  return results.filter((file): file is PickedFile => file !== null);
}

/** Subscribes to files dropped on the window while mounted (nothing when no platform registered it). */
export function useNativeFileDrop(handlers: NativeFileDropHandlers): void {
  // The registration happens before the first render and never changes, so the hook order is stable.
  hooks?.useNativeFileDrop(handlers);
}

/** A picked file's bytes as base64; null on any failure. */
export async function readPickedFileBase64(file: PickedFile): Promise<string | null> {
  try {
    return (await hooks?.readFileBase64(file)) ?? null;
  } catch {
    return null;
  }
}
