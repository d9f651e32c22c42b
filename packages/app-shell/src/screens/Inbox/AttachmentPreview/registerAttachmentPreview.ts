import { registerShellSlot } from "../../../shells/shellSlots";
import { AttachmentPreview } from "./AttachmentPreview";

export function registerAttachmentPreview(): void {
  registerShellSlot("attachmentPreview", AttachmentPreview);
}
