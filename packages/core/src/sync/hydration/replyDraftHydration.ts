import type { EmailAdapter } from "../../adapters/emailAdapter";
import type { Attachment } from "../../models/attachment";
import type { Email } from "../../models/email";
import type { BodyAttachmentRow } from "./bodyCommit";

export interface StoredBody {
  bodyText: string;
  bodyHtml: string;
}

export interface ReplyDraftHydrationOptions {
  adapter?: EmailAdapter | null;
  readBody?: () => Promise<StoredBody | null>;
  readAttachments?: () => Promise<readonly BodyAttachmentRow[]>;
}

const nonBlank = (text: string | null | undefined): text is string => !!text && text.trim() !== "";

export function hasRenderableBody(email: Pick<Email, "bodyText" | "bodyHtml">): boolean {
  return nonBlank(email.bodyHtml) || nonBlank(email.bodyText);
}

/** The stored body and attachment rows laid over the message; what is absent stays as it was. */
export function applyEmailBodyAndAttachments(
  email: Email,
  body: StoredBody | null,
  attachmentRows: readonly BodyAttachmentRow[],
): Email {
  const attachments: Attachment[] =
    attachmentRows.length > 0
      ? attachmentRows.map((row) => ({
          id: row.id,
          filename: row.filename,
          contentType: row.contentType,
          size: row.size,
          inline: row.inline,
          contentId: row.contentId,
          blobRef: row.blobRef,
        }))
      : email.attachments;
  return {
    ...email,
    bodyText: nonBlank(body?.bodyText) ? body.bodyText : email.bodyText,
    bodyHtml: nonBlank(body?.bodyHtml) ? body.bodyHtml : email.bodyHtml,
    attachments,
  };
}

/**
 * The full message before a reply or forward is built: the stored body first,
 * the provider only when nothing renderable is stored. Never fails: a reply
 * is built from whatever there is.
 */
export async function hydrateEmailForReplyDraft(
  email: Email,
  options: ReplyDraftHydrationOptions = {},
): Promise<Email> {
  let result = email;
  try {
    const [body, rows] = await Promise.all([
      options.readBody?.() ?? Promise.resolve(null),
      options.readAttachments?.() ?? Promise.resolve([]),
    ]);
    result = applyEmailBodyAndAttachments(email, body, rows);
  } catch {
    // A read failure keeps the message as it was.
  }
  if (hasRenderableBody(result) || !options.adapter) return result;
  try {
    const fetched = await options.adapter.getEmail(email.id);
    return {
      ...result,
      bodyText: nonBlank(fetched.bodyText) ? fetched.bodyText : result.bodyText,
      bodyHtml: nonBlank(fetched.bodyHtml) ? fetched.bodyHtml : result.bodyHtml,
      attachments: fetched.attachments.length > 0 ? fetched.attachments : result.attachments,
    };
  } catch {
    return result;
  }
}
