import { type EmailAdapter, supports } from "../../adapters/emailAdapter";
import type { EmailStub } from "../../models/email";
import type { FetchOptions } from "../../models/sync";
import { queueBodies, type SyncContext } from "../syncContext";
import type { BackfillPageResult, BackfillTask } from "./backfillTask";

export const WINDOW_FILL_PAGE_SIZE = 50;

type PagedTask = Extract<BackfillTask, { kind: "window_fill" | "historical" }>;

async function listPage(
  adapter: EmailAdapter,
  task: PagedTask,
  options: FetchOptions,
): Promise<{ stubs: EmailStub[]; nextPageToken: string | null; paged: boolean }> {
  if (supports(adapter, "listMessagesPage") && adapter.listMessagesPage) {
    const page = await adapter.listMessagesPage(task.mailboxId, options);
    return { ...page, paged: true };
  }
  return { stubs: await adapter.listMessages(task.mailboxId, options), nextPageToken: null, paged: false };
}

/**
 * One page of older mail for a folder: envelopes committed into it, bodies
 * queued newest first. A window fill stops at its cut-off and records how far
 * back the folder is complete, for paging adapters only: one newest page of
 * an adapter that cannot page says nothing about depth.
 */
export async function runWindowFillPage(
  ctx: SyncContext,
  adapter: EmailAdapter,
  task: PagedTask,
): Promise<BackfillPageResult> {
  const windowFill = task.kind === "window_fill" ? task : null;
  const options: FetchOptions = { limit: WINDOW_FILL_PAGE_SIZE, signal: ctx.signal };
  if (task.pageToken !== null) options.pageToken = task.pageToken;
  if (windowFill) {
    options.receivedAfter = windowFill.cutoffAt;
    if (task.pageToken === null && windowFill.beforeAt !== undefined)
      options.receivedBefore = windowFill.beforeAt;
  }
  const page = await listPage(adapter, task, options);
  const recordsDepth = windowFill !== null && page.paged;
  if (page.stubs.length === 0) {
    if (recordsDepth)
      await ctx.store.mailboxes.setBackfilledThroughAt(task.accountId, task.mailboxId, windowFill.cutoffAt);
    return { done: true, nextPageToken: null, committed: 0 };
  }
  const kept = windowFill
    ? page.stubs.filter((stub) => stub.receivedAt.getTime() >= windowFill.cutoffAt)
    : page.stubs;
  if (kept.length > 0) {
    await ctx.store.commitEnvelopes(
      task.accountId,
      task.mailboxId,
      await ctx.rowsOf(task.accountId, kept),
      kept.map((stub) => stub.mailboxIds),
    );
    queueBodies(ctx, task.accountId, kept);
  }
  const done = page.nextPageToken === null || kept.length < page.stubs.length;
  if (recordsDepth) {
    const oldest = Math.min(...kept.map((stub) => stub.receivedAt.getTime()));
    const through = done || kept.length === 0 ? windowFill.cutoffAt : oldest;
    await ctx.store.mailboxes.setBackfilledThroughAt(task.accountId, task.mailboxId, through);
  }
  return { done, nextPageToken: done ? null : page.nextPageToken, committed: kept.length };
}
