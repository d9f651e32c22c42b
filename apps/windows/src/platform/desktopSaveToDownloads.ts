import { attachmentSaveName } from "@corvanta/app-shell/lib/attachmentFilename";
import { SAVE_CANCELLED, type SaveToDownloadsImpl } from "@corvanta/app-shell/lib/saveToDownloads";
import { save } from "@corvanta/desktop-shared/platform/dialog";
import { copyFile, writeFile } from "@corvanta/desktop-shared/platform/fs";

/**
 * Saves through the system's save dialog, proposing the Downloads folder and
 * the attachment's name; only the path the user chose becomes writable.
 */
export const desktopSaveToDownloads: SaveToDownloadsImpl = async (attachment, source) => {
  const path = await save({ defaultPath: `~/Downloads/${attachmentSaveName(attachment)}` });
  if (!path) throw new Error(SAVE_CANCELLED);
  if ("filePath" in source) await copyFile(source.filePath, path);
  else await writeFile(path, source);
  return path;
};
