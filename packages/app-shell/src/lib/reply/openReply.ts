import type { EmailAdapter } from "@corvanta/core/adapters/emailAdapter";
import type { Email } from "@corvanta/core/models/email";
import { analyzeHeaders } from "@corvanta/core/rendering/headerAnalysis";
import { decideRemoteContent } from "@corvanta/core/rendering/remoteContentPolicy";
import { hydrateEmailForReplyDraft } from "@corvanta/core/sync/hydration/replyDraftHydration";
import { getDatabase, hasDatabase } from "@corvanta/database/databaseSlot";
import { isRemoteContentShown } from "@corvanta/ui/html";

import { cachedAttachmentRows } from "../../components/messageBody/emailBodySources";
import { emailRowToEmail } from "../../hooks/mailRows";
import { findEntry } from "../../stores/inbox/accountRegistryModel";
import type { InboxState } from "../../stores/inbox/inboxState";
import { useInboxStore } from "../../stores/inboxStore";
import { attachmentBlobStore } from "../../hooks/useAttachmentContent";
import type { ComposeDraft } from "../../screens/Inbox/Compose/draft/composeDraft";
import { buildReplyDraft, resolveReceivingIdentityId, type ReplyMode } from "./buildReplyDraft";
import { openDraftForEditing } from "./editDraft";
import { resolveCidImagesForReply } from "./resolveCidImagesForReply";

export const REPLY_FAILED = "Couldn\u2019t open reply for this message.";
export const FORWARD_FAILED = "Couldn\u2019t open forward for this message.";
export const EDIT_DRAFT_FAILED = "Couldn\u2019t open this draft for editing.";

const state = (): InboxState => useInboxStore.getState();

function openDatabase() {
  if (!hasDatabase()) throw new Error("the mail store is not open");
  return getDatabase();
}

async function storedMessage(accountId: string, emailId: string): Promise<Email> {
  const row = await openDatabase().emails.get(accountId, emailId);
  if (!row) throw new Error(`message ${emailId} is not stored`);
  return emailRowToEmail(row);
}

/** The stored body and attachments over the message; the adapter's full fetch when nothing is stored. */
function hydrate(message: Email, adapter: EmailAdapter | null): Promise<Email> {
  const db = openDatabase();
  return hydrateEmailForReplyDraft(message, {
    adapter,
    readBody: () => db.bodies.get(message.accountId, message.id),
    readAttachments: () => db.attachments.listForEmail(message.accountId, message.id),
  });
}

function resolveInlineImages(message: Email, adapter: EmailAdapter | null): Promise<Email> {
  const blobs = attachmentBlobStore();
  return resolveCidImagesForReply(message, {
    adapter,
    selectedContent: cachedAttachmentRows(state().cachedSelectedEmailContent),
    readBlob: (sha) => blobs.readBytes(sha),
  });
}

/**
 * The reading pane's decision for this message: may its remote content load?
 * "Show this message", chosen in the pane that shows it, counts. A failure blocks.
 */
async function remoteContentAllowed(message: Email, shownInPane: boolean): Promise<boolean> {
  try {
    const decision = await decideRemoteContent({
      globalMode: state().remoteContentMode,
      senderEmail: message.from.email,
      accountId: message.accountId,
      perMessageOverride: shownInPane,
      senderPermissions: openDatabase().senderPermissions,
      dmarc: analyzeHeaders(message).dmarc,
    });
    return decision.allow;
  } catch {
    return false;
  }
}

/**
 * The draft of a reply, reply to all or forward of a stored message: hydrated,
 * its inline images resolved, sent from its own account as the identity that
 * received it. Fails when the message is not stored.
 */
export async function prepareReplyDraft(
  emailId: string,
  accountId: string,
  mode: ReplyMode,
): Promise<Partial<ComposeDraft>> {
  // Read before anything is awaited: the pane showing the message gives way to compose.
  const shownInPane = isRemoteContentShown(accountId, emailId);
  const entry = findEntry(state().accounts, accountId);
  const adapter = entry?.adapter ?? null;
  const message = await resolveInlineImages(
    await hydrate(await storedMessage(accountId, emailId), adapter),
    adapter,
  );
  const ownAddress = entry?.account.email ?? state().account?.email ?? "";
  const draft = buildReplyDraft(message, mode, ownAddress, {
    remoteContentAllowed: await remoteContentAllowed(message, shownInPane),
  });
  draft.fromIdentityId = resolveReceivingIdentityId(message, entry?.account.identities ?? [], accountId);
  return draft;
}

/** Opens the draft of `prepareReplyDraft`; a failure is logged under `logPrefix` and shown as a toast. */
export async function openReplyCompose(
  emailId: string,
  accountId: string,
  mode: ReplyMode,
  logPrefix = "[inbox-shell]",
): Promise<void> {
  try {
    state().openCompose(await prepareReplyDraft(emailId, accountId, mode));
  } catch (error) {
    console.warn(`${logPrefix} reply/forward compose failed:`, error);
    state().pushToast({ message: mode === "forward" ? FORWARD_FAILED : REPLY_FAILED, kind: "error" });
  }
}

/** Opens a stored draft for editing; a failure shows its toast. */
export async function openStoredDraftForEditing(emailId: string, accountId: string): Promise<void> {
  try {
    const adapter = findEntry(state().accounts, accountId)?.adapter ?? null;
    await openDraftForEditing(await storedMessage(accountId, emailId), {
      adapter,
      hydrate,
      resolveInlineImages: (message) => resolveInlineImages(message, adapter),
      openCompose: (initial, opts) => state().openCompose(initial, opts),
    });
  } catch (error) {
    console.warn("[thread-item] edit draft failed:", error);
    state().pushToast({ message: EDIT_DRAFT_FAILED, kind: "error" });
  }
}
