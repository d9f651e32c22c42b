import { parseMimeBinary } from "../../mail/mimeBody";
import type { Attachment } from "../../models/attachment";
import type { Email, EmailBody } from "../../models/email";
import { createLogger } from "../../observability/logger";
import { AdapterError } from "../adapterError";
import { extractAttachments, parseBodystructure } from "./bodystructure";
import { headerToEmail, makeEmailId } from "./headerToEmail";
import { makeBlobId, type ImapMessageRef } from "./messageIds";
import type { ImapFullMessage, ImapSession } from "./session";
import { simpleBodies } from "./simpleBody";

const log = createLogger("corvanta.imap");

type RawMessage = ImapFullMessage;

/**
 * Body, headers and structure of one UID, in its mailbox, with nothing in
 * between, each asked for on its own: a structure the server cannot give
 * leaves the body.
 */
export async function fetchRawMessage(session: ImapSession, ref: ImapMessageRef): Promise<RawMessage> {
  await session.ensureSelected(ref.mailbox);
  const [source, headers, bodystructure] = await Promise.all([
    session.fetchBody(ref.uid),
    session.fetchHeaders([ref.uid]),
    session.fetchBodystructure(ref.uid).catch((error: unknown) => {
      log.warn("[imap] fetchBodystructure failed:", error);
      return "";
    }),
  ]);
  return { source, header: headers.find((row) => row.uid === ref.uid), bodystructure };
}

function attachmentsOf(raw: RawMessage, ref: ImapMessageRef): Attachment[] {
  if (raw.bodystructure === "") return [];
  try {
    return extractAttachments(parseBodystructure(raw.bodystructure), (part) =>
      makeBlobId(ref.mailbox, ref.uid, part),
    );
  } catch (error) {
    log.warn("[imap] BODYSTRUCTURE parse failed:", error);
    return [];
  }
}

async function bodiesOf(source: string): Promise<{ text: string; html: string }> {
  try {
    const parsed = await parseMimeBinary(source);
    if (parsed.html !== undefined || parsed.text !== undefined) {
      return { text: parsed.text ?? "", html: parsed.html ?? "" };
    }
  } catch (error) {
    log.warn("[imap] MIME parser failed; using the simple parser", error);
  }
  return simpleBodies(source);
}

/** The bodies and attachments from what the server sent, its headers left unread. */
export async function emailBodyFromRaw(raw: RawMessage, ref: ImapMessageRef): Promise<EmailBody> {
  // The source first: asking for the header reads it.
  if (raw.source === "" && raw.header === undefined) {
    // Neither headers nor body: the UID is not in the mailbox (any more).
    throw new AdapterError("gone", `IMAP: no message ${ref.uid} in ${ref.mailbox}`, { provider: "imap" });
  }
  const { text, html } = await bodiesOf(raw.source);
  return {
    id: makeEmailId(ref.mailbox, ref.uid),
    bodyText: text,
    bodyHtml: html,
    attachments: attachmentsOf(raw, ref),
  };
}

/** The full message from what the server sent. */
export async function emailFromRaw(raw: RawMessage, ref: ImapMessageRef, accountId: string): Promise<Email> {
  const body = await emailBodyFromRaw(raw, ref);
  const header = raw.header ?? { uid: ref.uid, flags: [], size: 0, headers: {} };
  return { ...headerToEmail(header, ref.mailbox, accountId), ...body };
}
