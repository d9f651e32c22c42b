import type { EmailAdapter } from "../adapters/emailAdapter";
import type { EmailStub } from "../models/email";
import { queueBodies, type SyncContext } from "./syncContext";

export const FIRST_PAGE_SIZE = 25;
export const FIRST_PAGE_BODIES = 5;
export const DEFAULT_ROLE_FOLDER_WINDOW = 250;

/** The inbox's first page, filed in the inbox when an envelope names no folder. */
export async function loadFirstInboxPage(
  ctx: SyncContext,
  accountId: string,
  adapter: EmailAdapter,
): Promise<"loaded" | "no inbox"> {
  const inbox = await ctx.store.mailboxes.findByRole(accountId, "inbox");
  if (!inbox) return "no inbox";
  const stubs = await adapter.listMessages(inbox.id, { limit: FIRST_PAGE_SIZE, signal: ctx.signal });
  if (stubs.length > 0) {
    await commitInto(ctx, accountId, inbox.id, stubs);
    queueBodies(ctx, accountId, stubs.slice(0, FIRST_PAGE_BODIES));
  }
  return "loaded";
}

/** A role folder's first window, when the user first opens it. */
export async function loadRoleFolderWindow(
  ctx: SyncContext,
  accountId: string,
  adapter: EmailAdapter,
  mailboxId: string,
): Promise<void> {
  const account = await ctx.store.accounts.get(accountId);
  const limit = account?.settings.windowSize ?? DEFAULT_ROLE_FOLDER_WINDOW;
  const stubs = await adapter.listMessages(mailboxId, { limit, signal: ctx.signal });
  if (stubs.length === 0) return;
  // The focused folder is the default: adapters whose envelopes carry no folder still land where the user looks.
  await commitInto(ctx, accountId, mailboxId, stubs);
  queueBodies(ctx, accountId, stubs);
}

async function commitInto(
  ctx: SyncContext,
  accountId: string,
  mailboxId: string,
  stubs: readonly EmailStub[],
): Promise<void> {
  await ctx.store.commitEnvelopes(
    accountId,
    mailboxId,
    await ctx.rowsOf(accountId, stubs),
    stubs.map((stub) => stub.mailboxIds),
  );
}
