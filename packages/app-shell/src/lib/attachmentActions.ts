import type { Attachment } from "@corvanta/core/models/attachment";

/** What the reading pane and the preview do with a message's attachment. */
export interface AttachmentActions {
  openAttachment(attachment: Attachment, emailId: string): Promise<void>;
  revealAttachmentInFinder(attachment: Attachment, emailId: string): Promise<void>;
  saveAttachmentAs(attachment: Attachment, emailId: string): Promise<string | null>;
  saveAttachmentToDownloads(attachment: Attachment, emailId: string): Promise<string | null>;
}

let actions: AttachmentActions | null = null;

export function registerAttachmentActions(next: AttachmentActions): void {
  actions = next;
}

export function resetAttachmentActions(): void {
  actions = null;
}

function registered<K extends keyof AttachmentActions>(name: K): AttachmentActions[K] {
  if (!actions) {
    throw new Error(`[app-shell] ${name} not registered — call registerAttachmentActions() in bootstrap`);
  }
  return actions[name];
}

export const openAttachment = (attachment: Attachment, emailId: string): Promise<void> =>
  registered("openAttachment")(attachment, emailId);

export const revealAttachmentInFinder = (attachment: Attachment, emailId: string): Promise<void> =>
  registered("revealAttachmentInFinder")(attachment, emailId);

export const saveAttachmentAs = (attachment: Attachment, emailId: string): Promise<string | null> =>
  registered("saveAttachmentAs")(attachment, emailId);

export const saveAttachmentToDownloads = (attachment: Attachment, emailId: string): Promise<string | null> =>
  registered("saveAttachmentToDownloads")(attachment, emailId);
