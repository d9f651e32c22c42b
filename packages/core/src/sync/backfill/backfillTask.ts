export type EnvelopePriority = "tap" | "visible" | "lookahead";

/** Work the backfill scheduler runs one page at a time, per account. */
export type BackfillTask =
  | {
      kind: "window_fill";
      accountId: string;
      mailboxId: string;
      pageToken: string | null;
      /** Epoch ms: only messages received at or after it. */
      cutoffAt: number;
      /** Epoch ms: resume below this instant (the stored low-water mark). */
      beforeAt?: number;
    }
  | { kind: "historical"; accountId: string; mailboxId: string; pageToken: string | null }
  | { kind: "folder_id_walk"; accountId: string; mailboxId: string; pageToken: string | null }
  | { kind: "envelope_hydrate"; accountId: string; ids: string[]; priority: EnvelopePriority }
  | { kind: "search_index"; accountId: string; pass: "envelopes" | "bodies" };

export type BackfillTaskKind = BackfillTask["kind"];

export interface BackfillPageResult {
  done: boolean;
  nextPageToken: string | null;
  committed: number;
}

export const DONE_NOTHING: BackfillPageResult = { done: true, nextPageToken: null, committed: 0 };

/** The task with its next page token, as it stays queued after a page. */
export function withPageToken(task: BackfillTask, pageToken: string | null): BackfillTask {
  return "pageToken" in task ? { ...task, pageToken } : task;
}
