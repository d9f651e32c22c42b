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
 * otherwise fail and roll back the whole batch. The writes of the whole batch
 * go as a few multi-row statements per account, sent together; a message given
 * twice keeps its last input.
 */
export async function hydrateBodiesAtomic(
  deps: BodyHydrationDeps,
  inputs: readonly BodyHydrationInput[],
): Promise<void> {
  if (inputs.length === 0) return;
  const byAccount = new Map<string, Map<string, BodyHydrationInput>>();
  for (const input of inputs) {
    const group = byAccount.get(input.accountId) ?? new Map<string, BodyHydrationInput>();
    group.set(input.emailId, input);
    byAccount.set(input.accountId, group);
  }
  const remaining = new Map<string, BodyHydrationInput[]>();
  for (const [accountId, group] of byAccount) {
    const existing = await deps.emails.listExistingIds(accountId, [...group.keys()]);
    const stored = [...group.values()].filter((input) => existing.has(input.emailId));
    if (stored.length > 0) remaining.set(accountId, stored);
  }
  if (remaining.size === 0) return;

  await writeTransaction(deps.store, (tx) =>
    Promise.all(
      [...remaining].flatMap(([accountId, group]) => [
        deps.bodies.upsertManyIn(tx, accountId, group),
        deps.attachments.setForEmailsIn(
          tx,
          accountId,
          group.map((input) => ({ emailId: input.emailId, rows: input.attachments })),
        ),
        deps.emails.markBodiesHydratedIn(
          tx,
          accountId,
          group.map((input) => ({
            emailId: input.emailId,
            attachmentCount: new Set(input.attachments.map((row) => row.id)).size,
            bodyTextStripped: input.bodyTextStripped,
            preview: input.preview,
          })),
        ),
      ]),
    ),
  );
}
