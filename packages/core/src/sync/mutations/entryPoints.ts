import { providerCanPurge } from "../../mail/providers";
import { markLocalFlagWrites } from "../localFlagWrites";
import { MarkReadBulkMutation, MarkReadMutation, SetStarredMutation } from "./flagMutations";
import type {
  ArchiveIntent,
  EmailRef,
  MarkReadBulkIntent,
  MarkReadIntent,
  ModifyLabelsIntent,
  MoveEmailIntent,
  PermanentlyDeleteIntent,
  SetStarredIntent,
  TrashIntent,
} from "./intents";
import { ModifyLabelsMutation } from "./modifyLabels";
import type { Mutation, MutationIntent, RunResult } from "./mutation";
import { ArchiveMutation, MoveEmailMutation, TrashMutation } from "./moveMutations";
import { PermanentlyDeleteMutation } from "./permanentDelete";
import { getMutationRunner, hasMutationRunner } from "./runnerRegistry";
import { groupBy } from "../../utils/groupBy";

/** The typed entry points the inbox store's actions call; every optimistic mail change goes through them. */

function runThroughRunner<TIntent extends MutationIntent>(
  mutation: Mutation<TIntent>,
  intent: TIntent,
): Promise<RunResult> {
  if (!hasMutationRunner()) {
    return Promise.reject(
      new Error(
        `[internalGate] MutationRunner singleton not registered (mutation kind: ${mutation.kind}). ` +
          "Call registerMutationRunner() in bootstrap before invoking runX(...).",
      ),
    );
  }
  return getMutationRunner().run(mutation, intent);
}

export function runMarkRead(intent: MarkReadIntent): Promise<RunResult> {
  // A sync that started before the click must not flip the flag back.
  markLocalFlagWrites(intent.accountId, [intent.emailId]);
  return runThroughRunner(MarkReadMutation, intent);
}

/** Nothing for an empty list. */
export async function runMarkReadBulk(intent: MarkReadBulkIntent): Promise<RunResult | null> {
  if (intent.emailIds.length === 0) return null;
  markLocalFlagWrites(intent.accountId, intent.emailIds);
  return runThroughRunner(MarkReadBulkMutation, intent);
}

/** One bulk change per account, the accounts in parallel. */
export async function runMarkReadForRefs(refs: readonly EmailRef[], isRead: boolean): Promise<RunResult[]> {
  const byAccount = groupBy(
    refs,
    (ref) => ref.accountId,
    (ref) => ref.emailId,
  );
  const results = await Promise.all(
    [...byAccount].map(([accountId, emailIds]) => runMarkReadBulk({ accountId, emailIds, isRead })),
  );
  return results.filter((result): result is RunResult => result !== null);
}

export function runSetStarred(intent: SetStarredIntent): Promise<RunResult> {
  markLocalFlagWrites(intent.accountId, [intent.emailId]);
  return runThroughRunner(SetStarredMutation, intent);
}

export function runMoveEmail(intent: MoveEmailIntent): Promise<RunResult> {
  return runThroughRunner(MoveEmailMutation, intent);
}

export function runArchiveEmail(intent: ArchiveIntent): Promise<RunResult> {
  return runThroughRunner(ArchiveMutation, intent);
}

export function runPermanentlyDeleteEmail(intent: PermanentlyDeleteIntent): Promise<RunResult> {
  return runThroughRunner(PermanentlyDeleteMutation, intent);
}

export function runModifyLabels(intent: ModifyLabelsIntent): Promise<RunResult> {
  return runThroughRunner(ModifyLabelsMutation, intent);
}

/**
 * Trashing a message that already sits in the trash deletes it, where the
 * provider can destroy messages; where it cannot, nothing happens (null).
 */
export function runTrashEmail(intent: TrashIntent): Promise<RunResult | null> {
  if (intent.fromMailboxIds.includes(intent.trashMailboxId)) {
    if (!providerCanPurge(intent.provider)) return Promise.resolve(null);
    return runPermanentlyDeleteEmail({ accountId: intent.accountId, emailId: intent.emailId });
  }
  return runThroughRunner(TrashMutation, intent);
}
