import type { AttachmentRepo } from "../repositories/attachmentRepo";
import type { BodyRepo } from "../repositories/bodyRepo";
import type { EmailMailboxRepo } from "../repositories/emailMailboxRepo";
import type { EmailRow } from "../repositories/emailRow";
import type { EmailRepo } from "../repositories/emailRepo";
import type { MailboxRepo } from "../repositories/mailboxRepo";
import { indexedBodyText, paddedRoles, searchEnvelopeRow } from "./searchIndexDocument";
import type { SearchRepo } from "./searchRepo";

/** What the writers read of the mail store. */
export interface SearchIndexSources {
  emailRepo: Pick<EmailRepo, "get" | "listStrippedTexts">;
  bodyRepo: Pick<BodyRepo, "get">;
  attachmentRepo: Pick<AttachmentRepo, "listForEmail">;
  emailMailboxRepo: Pick<EmailMailboxRepo, "listMembership">;
  mailboxRepo: Pick<MailboxRepo, "get">;
}

export type SearchIndexTarget = Pick<SearchRepo, "insertEnvelope" | "patchBody" | "updateMetadata">;

/** Folder roles by account and folder id, for the length of one flush or page. */
export type RoleCache = Map<string, string | null>;

/**
 * One message at a time from the mail store into the search index, the same
 * way for the live indexer and the backfill.
 */
export class SearchIndexWriter {
  constructor(
    private readonly sources: SearchIndexSources,
    private readonly target: SearchIndexTarget,
  ) {}

  /** False when the message is gone. */
  async indexEnvelope(accountId: string, emailId: string): Promise<boolean> {
    const email = await this.sources.emailRepo.get(accountId, emailId);
    if (!email) return false;
    await this.indexEnvelopeOf(email);
    return true;
  }

  /** Rewrites the envelope; an indexed body stays in the document (a read or a star keeps it searchable). */
  async indexEnvelopeOf(email: EmailRow): Promise<void> {
    const attachments = await this.sources.attachmentRepo.listForEmail(email.accountId, email.id);
    await this.target.insertEnvelope(searchEnvelopeRow(email, attachments));
  }

  /** False when no body is stored yet, or the message is gone. */
  async indexBody(accountId: string, emailId: string): Promise<boolean> {
    const body = await this.sources.bodyRepo.get(accountId, emailId);
    if (!body) return false;
    const [email, stripped] = await Promise.all([
      this.sources.emailRepo.get(accountId, emailId),
      this.sources.emailRepo.listStrippedTexts(accountId, { ids: [emailId] }),
    ]);
    if (!email) return false;
    const bodyText = indexedBodyText({ bodyTextStripped: stripped.get(emailId) ?? null }, body);
    await this.target.patchBody({ accountId, emailId, bodyText });
    return true;
  }

  async updateMailboxRoles(accountId: string, emailId: string, roles: RoleCache = new Map()): Promise<void> {
    const mailboxIds = await this.sources.emailMailboxRepo.listMembership(accountId, emailId);
    const found: (string | null)[] = [];
    for (const mailboxId of mailboxIds) {
      const key = `${accountId}\n${mailboxId}`;
      if (!roles.has(key)) {
        const mailbox = await this.sources.mailboxRepo.get(accountId, mailboxId);
        roles.set(key, mailbox?.role ?? null);
      }
      found.push(roles.get(key) ?? null);
    }
    await this.target.updateMetadata({ accountId, emailId, mailboxRoles: paddedRoles(found) });
  }
}
