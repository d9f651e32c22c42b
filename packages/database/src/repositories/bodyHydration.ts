import type { AttachmentRepo, AttachmentRow } from "./attachmentRepo";
import type { BodyRepo } from "./bodyRepo";
import type { EmailRepo } from "./emailRepo";
import { type StoreContext, writeTransaction } from "./storeTx";

export interface BodyHydrationInput {
  accountId: string;
  emailId: string;
  bodyText: string;
  bodyHtml: string;
  /** Their blobs are stored already: the reference-count triggers only update existing blobs. */
  attachments: readonly AttachmentRow[];
  /** Null: not computed. Absent: left as it is, unless a preview is given. */
  bodyTextStripped?: string | null;
  /** Null or absent: the stored preview stays. */
  preview?: string | null;
}

export interface BodyHydrationDeps {
  store: StoreContext;
  emails: EmailRepo;
  bodies: BodyRepo;
  attachments: AttachmentRepo;
}

/**
 * Bodies, attachments and the hydrated flag, in one transaction. Inputs whose
 * message was deleted meanwhile are left out: their foreign keys would
 * otherwise fail and roll back the whole batch.
 */
export async function hydrateBodiesAtomic(
  deps: BodyHydrationDeps,
  inputs: readonly BodyHydrationInput[],
): Promise<void> {
  if (inputs.length === 0) return;
  const byAccount = new Map<string, BodyHydrationInput[]>();
  for (const input of inputs)
    byAccount.set(input.accountId, [...(byAccount.get(input.accountId) ?? []), input]);
  const stillStored = new Set<BodyHydrationInput>();
  for (const [accountId, group] of byAccount) {
    const existing = await deps.emails.listExistingIds(
      accountId,
      group.map((input) => input.emailId),
    );
    for (const input of group) if (existing.has(input.emailId)) stillStored.add(input);
  }
  const remaining = inputs.filter((input) => stillStored.has(input));
  if (remaining.length === 0) return;

  await writeTransaction(deps.store, async (tx) => {
    for (const input of remaining) {
      const { accountId, emailId } = input;
      await deps.bodies.upsertIn(tx, accountId, emailId, input.bodyText, input.bodyHtml);
      await deps.attachments.setForEmailIn(tx, accountId, emailId, input.attachments);
      const attachmentCount = new Set(input.attachments.map((row) => row.id)).size;
      await deps.emails.markBodyHydratedIn(tx, accountId, emailId, attachmentCount);
      if (input.bodyTextStripped !== undefined || input.preview != null) {
        await deps.emails.patchStrippedBodyIn(
          tx,
          accountId,
          emailId,
          input.bodyTextStripped ?? null,
          input.preview,
        );
      }
    }
  });
}
