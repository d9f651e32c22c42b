import { registerSaveToDownloads } from "@corvanta/app-shell/lib/saveToDownloads";

import { desktopSaveToDownloads } from "../desktopSaveToDownloads";

/** Attachments are saved through the system's save dialog. */
export function registerAttachmentSaving(): void {
  registerSaveToDownloads(desktopSaveToDownloads);
}
