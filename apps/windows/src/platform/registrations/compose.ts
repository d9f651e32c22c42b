import { registerComposeAttachmentHooks } from "@corvanta/app-shell/screens/Inbox/Compose/draft/attachmentHooks";
import { registerComposeFileReader } from "@corvanta/app-shell/screens/Inbox/Compose/draft/readUriAsBytes";
import { registerComposePane } from "@corvanta/app-shell/screens/Inbox/Compose/registerComposePane";
import { useInboxStore } from "@corvanta/app-shell/stores/inboxStore";
import { listen } from "@corvanta/desktop-shared/platform/shell";

import { composeAttachmentHooks, readLocalFileBase64 } from "../composeAttachments";

/**
 * The compose pane, opened by the tray's "Compose" and by a second launch with
 * "--compose", with the files the user picks or drops.
 */
export function registerCompose(): void {
  registerComposePane();
  registerComposeAttachmentHooks(composeAttachmentHooks);
  registerComposeFileReader(readLocalFileBase64);
  listen("tray-compose", () => useInboxStore.getState().openCompose());
}
