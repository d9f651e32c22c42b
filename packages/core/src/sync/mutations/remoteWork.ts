import type { MutationLinkage } from "./mutation";
import type { MutationStore, MutationTx } from "./mutationStore";
import type { PendingOp } from "./pendingOp";

/** Queues the provider call in the change's own transaction. */
export async function enqueuePendingOp(
  tx: MutationTx,
  db: MutationStore,
  accountId: string,
  op: PendingOp,
): Promise<MutationLinkage> {
  const id = await db.pendingActions.enqueueIn(tx, { accountId, op: op.op, payload: op.payload });
  return { kind: "pending_action", id };
}
