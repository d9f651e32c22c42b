import type { EmailAdapter } from "../../adapters/emailAdapter";
import type { FolderIdSync } from "../folderIds/folderIdSync";
import type { SyncContext } from "../syncContext";
import { type BackfillPageResult, type BackfillTask, DONE_NOTHING } from "./backfillTask";
import { runWindowFillPage } from "./windowFill";

export interface BackfillPageDeps {
  ctx: SyncContext;
  resolve: (accountId: string) => EmailAdapter | null;
  folderIds: FolderIdSync;
}

/** One page of a backfill task, by its kind. */
export async function runBackfillPage(
  deps: BackfillPageDeps,
  task: BackfillTask,
): Promise<BackfillPageResult> {
  // The search index backfill runs through its own registered handler.
  if (task.kind === "search_index") return DONE_NOTHING;
  const adapter = deps.resolve(task.accountId);
  if (task.kind === "envelope_hydrate") return deps.folderIds.runEnvelopePage(task, adapter);
  if (!adapter) return DONE_NOTHING;
  if (task.kind === "folder_id_walk") return deps.folderIds.runWalkPage(task, adapter);
  return runWindowFillPage(deps.ctx, adapter, task);
}
