import type { MutationStore, MutationTx, UndoSnapshot } from "./mutationStore";
import type { QueryCache } from "./queryCache";

export interface MutationIntent {
  accountId: string;
}

export type MutationLinkage = { kind: "pending_action"; id: number } | { kind: "outbox"; id: number };

export interface ApplyContext {
  db: MutationStore;
  journalId: string;
  now: number;
}

/** One kind of optimistic change: its notice, its cache patch, its local write and its remote work. */
export interface Mutation<TIntent extends MutationIntent> {
  readonly kind: string;
  describe(intent: TIntent): string;
  /** Synchronous, so the lists repaint in the same tick. */
  predictCache(intent: TIntent, qc: QueryCache): void;
  /** Reads the rows as they were, writes the change, latches what it changed. */
  applyLocal(intent: TIntent, tx: MutationTx, ctx: ApplyContext): Promise<UndoSnapshot>;
  enqueueRemote(intent: TIntent, tx: MutationTx, ctx: { db: MutationStore }): Promise<MutationLinkage>;
  recentMembershipMoveIds?(intent: TIntent): readonly string[];
}

export interface RunResult {
  journalId: string;
  linkage: MutationLinkage;
}

export type RollbackReason = "failed_hard" | "orphan_recovery";

export interface RollbackEvent {
  journalId: string;
  kind: string;
  description: string;
  reason: RollbackReason;
}

/** What the typed entry points need of the runner. */
export interface MutationRunnerLike {
  run<TIntent extends MutationIntent>(mutation: Mutation<TIntent>, intent: TIntent): Promise<RunResult>;
}

/** Kinds whose latch outlives the provider's acknowledgement, so a stale sync cannot undo the move. */
export const MEMBERSHIP_MOVE_KINDS: ReadonlySet<string> = new Set(["trash", "move_to_mailbox", "archive"]);
export const MOVE_LATCH_HOLD_MS = 120_000;
