import type { DraftEmail } from "../../../models/draft";
import { makeEmailId, parseEmailId } from "../messageIds";
import { buildRfc2822 } from "./buildRfc2822";
import { chooseIdentity, identityAddress, identityReplyTo } from "./identityChoice";
import type { SendContext } from "./sendContext";

/**
 * Files the draft in Drafts and removes the copy saved before it, so a draft
 * saved again and again leaves one message. The old copy goes only by its
 * exact UID (UIDPLUS), never by a bare EXPUNGE that could take other mail.
 */
export async function saveImapDraft(context: SendContext, draft: DraftEmail): Promise<DraftEmail> {
  const identity = chooseIdentity(await context.identities(), draft.fromIdentityId);
  if (!identity) throw new Error("IMAPAdapter.saveDraft: no identity available");
  const drafts = await context.mailboxWithRole("drafts");
  if (drafts === null) throw new Error("IMAPAdapter.saveDraft: no drafts mailbox found on the server");
  // A draft carries no Message-ID: the outbox gives the message its own when it is sent.
  const content = { ...draft };
  delete content.messageId;
  const raw = buildRfc2822({
    ...content,
    from: identityAddress(identity),
    replyTo: identityReplyTo(identity),
  });
  const uid = await context.onConnection((session) => session.append(drafts, raw, ["\\Draft", "\\Seen"]));
  const earlier = draft.providerDraftId ? parseEmailId(draft.providerDraftId) : null;
  // A reported UID means UIDPLUS, so the earlier copy can go by its UID alone.
  if (uid !== null && earlier && earlier.mailbox === drafts && earlier.uid !== uid) {
    try {
      await context.inMailbox(drafts, (session) => session.expunge([earlier.uid]));
    } catch (error) {
      // The new copy is saved: failing now would make the caller save it a second time.
      console.warn("[imap] saving the draft could not remove its earlier copy:", error);
    }
  }
  const saved = { ...draft };
  if (uid !== null) saved.providerDraftId = makeEmailId(drafts, uid);
  else delete saved.providerDraftId;
  return saved;
}
