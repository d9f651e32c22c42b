import { registerAttachmentActions } from "@corvanta/app-shell/lib/attachmentActions";

import { createBrowserAttachmentActions } from "../platform/attachmentActions";

export function registerBrowserAttachmentActions(): void {
  registerAttachmentActions(createBrowserAttachmentActions());
}
