import type { EmailBody } from "../../models/email";
import { sanitizeProviderPreview } from "../../mail/providerPreview";
import type { Logger } from "../../observability/logger";
import { htmlToText } from "../../search/htmlToText";
import { whittleBody } from "../whittleBody";

export const PREVIEW_LENGTH = 200;

/** An attachment row as the mail store keeps it. */
export interface BodyAttachmentRow {
  accountId: string;
  emailId: string;
  id: string;
  filename: string;
  contentType: string;
  size: number;
  inline: boolean;
  contentId: string | null;
  blobRef: string | null;
}

/** One fetched body, ready for the store's atomic body write. */
export interface BodyCommit {
  accountId: string;
  emailId: string;
  bodyText: string;
  bodyHtml: string;
  attachments: BodyAttachmentRow[];
  bodyTextStripped: string | null;
  preview: string | null;
}

/** Where attachment bytes go: content-addressed, answering the SHA-256. */
export interface BodyBlobSink {
  put(bytes: Uint8Array, contentType: string): Promise<{ sha: string }>;
}

/** The text a search and a preview read: the plain body, else the HTML's text. */
function sourceText(email: EmailBody): string {
  if (email.bodyText.trim() !== "") return email.bodyText;
  if (email.bodyHtml.trim() !== "") return htmlToText(email.bodyHtml);
  return "";
}

async function attachmentRows(
  accountId: string,
  email: EmailBody,
  blobs: BodyBlobSink | null,
  log: Logger,
): Promise<BodyAttachmentRow[]> {
  const rows: BodyAttachmentRow[] = [];
  for (const attachment of email.attachments) {
    let blobRef: string | null = null;
    if (attachment.data && blobs) {
      try {
        blobRef = (await blobs.put(attachment.data, attachment.contentType)).sha;
      } catch (error) {
        log.warn("[bodyHydrator] blob put failed for attachment", { id: attachment.id, error });
      }
    }
    rows.push({
      accountId,
      emailId: email.id,
      id: attachment.id,
      filename: attachment.filename,
      contentType: attachment.contentType,
      size: attachment.size,
      inline: attachment.inline,
      contentId: attachment.contentId,
      blobRef,
    });
  }
  return rows;
}

/** Turns a fetched message into its store write: bodies, whittled text, preview, attachments. */
export async function buildBodyCommit(
  accountId: string,
  email: EmailBody,
  blobs: BodyBlobSink | null,
  log: Logger,
): Promise<BodyCommit> {
  const source = sourceText(email);
  const stripped = source === "" ? "" : whittleBody(source).stripped;
  const preview = sanitizeProviderPreview(stripped.slice(0, PREVIEW_LENGTH));
  return {
    accountId,
    emailId: email.id,
    bodyText: email.bodyText,
    bodyHtml: email.bodyHtml,
    attachments: await attachmentRows(accountId, email, blobs, log),
    bodyTextStripped: stripped === "" ? null : stripped,
    preview: preview === "" ? null : preview,
  };
}
