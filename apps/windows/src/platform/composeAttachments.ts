import { useEffect, useRef } from "react";

import {
  fileUriToPath,
  pickedFileOf,
  type ComposeAttachmentHooks,
  type NativeFileDropHandlers,
} from "@corvanta/app-shell/screens/Inbox/Compose/draft/attachmentHooks";
import { bytesToBase64 } from "@corvanta/core/utils/base64";
import { open } from "@corvanta/desktop-shared/platform/dialog";
import { readFile } from "@corvanta/desktop-shared/platform/fs";
import { invoke, listen } from "@corvanta/desktop-shared/platform/shell";

/** A file's bytes: the shell's scoped read first, then the host's read of picked and dropped paths. */
export async function readLocalFileBase64(path: string): Promise<string> {
  try {
    return bytesToBase64(await readFile(path));
  } catch {
    return bytesToBase64(Uint8Array.from(await invoke<number[]>("read_file_unscoped", { path })));
  }
}

const sizeOf = async (path: string) => (await invoke<{ size: number }>("stat_file_unscoped", { path })).size;

function useNativeFileDrop(handlers: NativeFileDropHandlers): void {
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });
  useEffect(
    () =>
      listen<{ paths?: unknown } | null>("native-file-drop", (payload) => {
        const paths = Array.isArray(payload?.paths)
          ? payload.paths.filter((path): path is string => typeof path === "string")
          : [];
        if (paths.length > 0) latest.current.onDrop(paths);
      }),
    [],
  );
}

/** Compose's files on this platform: the system's open dialog, dropped files and the host's reads. */
export const composeAttachmentHooks: ComposeAttachmentHooks = {
  async pickComposeAttachments() {
    const chosen = await open({ multiple: true, directory: false });
    if (!chosen) return [];
    return Promise.all(chosen.map(async (path) => pickedFileOf(path, await sizeOf(path).catch(() => 0))));
  },
  useNativeFileDrop,
  async readFileBase64(file) {
    try {
      return await readLocalFileBase64(fileUriToPath(file.uri));
    } catch {
      return null;
    }
  },
  statDroppedFile: async (path) => pickedFileOf(path, await sizeOf(path)),
};
