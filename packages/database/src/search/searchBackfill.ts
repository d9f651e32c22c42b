import type { IndexPageReads } from "./indexPageReads";
import { indexedBodyText, paddedRoles, searchEnvelopeRow } from "./searchIndexDocument";
import type { SearchRepo } from "./searchRepo";
import type { SearchIndexState } from "./searchRows";

/**
 * Messages a page. The scheduler pauses between pages, and each page's
 * transaction adds one segment to the full-text index that later merges
 * rewrite: at 500 the host works about a fifth less per message than at 200
 * and the pauses cost less than half, while a page's own statements still
 * take about a tenth of a second of the host on a loaded machine.
 */
export const SEARCH_BACKFILL_PAGE = 500;
const DAY_MS = 86_400_000;

export type SearchIndexPass = "envelopes" | "bodies";

/** The backfill scheduler's task for the search index. */
export interface SearchIndexTask {
  kind: "search_index";
  accountId: string;
  pass: SearchIndexPass;
}

export interface BackfillPageResult {
  done: boolean;
  nextPageToken: string | null;
  committed: number;
}

/** What the search backfill needs of the backfill scheduler. */
export interface SearchBackfillScheduler {
  registerHandler(
    kind: "search_index",
    handler: (task: SearchIndexTask) => Promise<BackfillPageResult>,
  ): void;
}

/** Days of mail kept offline; null keeps everything. */
export type RetentionDays = number | null;

export interface SearchBackfillOptions {
  /** The page's envelopes, attachments, folder roles and bodies, read a statement per kind. */
  pageReads: Pick<IndexPageReads, "envelopes" | "attachmentNames" | "folderRoles" | "bodies">;
  searchRepo: Pick<
    SearchRepo,
    "insertMessages" | "patchBodies" | "listUnindexedBodies" | "getIndexState" | "setIndexState"
  >;
  config: { retentionDays: RetentionDays };
  /** Asked on every page, so a changed setting applies at once; `config` unless given. */
  getRetentionDays?: () => RetentionDays | Promise<RetentionDays>;
  shouldIndexAccount?: (accountId: string) => boolean;
  now?: () => number;
}

export interface RegisterSearchBackfillOptions extends SearchBackfillOptions {
  scheduler: SearchBackfillScheduler;
}

/**
 * Writes a page's rows together; when that fails, one at a time, so one bad
 * row costs only itself. The count of rows written.
 */
async function writePage<T>(
  items: readonly T[],
  write: (items: readonly T[]) => Promise<void>,
  failure: string,
) {
  try {
    await write(items);
    return items.length;
  } catch {
    let written = 0;
    for (const item of items) {
      try {
        await write([item]);
        written++;
      } catch (error) {
        console.warn(failure, error);
      }
    }
    return written;
  }
}

const finished = (committed: number): BackfillPageResult => ({ done: true, nextPageToken: null, committed });
const another = (committed: number): BackfillPageResult => ({ done: false, nextPageToken: null, committed });

/** Registers the page handler of "search_index" tasks; a later registration replaces it. */
export function registerSearchBackfill(options: RegisterSearchBackfillOptions): void {
  options.scheduler.registerHandler("search_index", (task) => runSearchIndexPage(task, options));
}

/** One page of an account's envelopes or bodies pass. */
export function runSearchIndexPage(
  task: SearchIndexTask,
  options: SearchBackfillOptions,
): Promise<BackfillPageResult> {
  if (!(options.shouldIndexAccount?.(task.accountId) ?? true)) return Promise.resolve(finished(0));
  return task.pass === "envelopes"
    ? envelopesPage(task.accountId, options)
    : bodiesPage(task.accountId, options);
}

async function loadState(
  options: SearchBackfillOptions,
  accountId: string,
  now: number,
): Promise<SearchIndexState> {
  return (
    (await options.searchRepo.getIndexState(accountId)) ?? {
      accountId,
      lastIndexedReceivedAt: 0,
      lastIndexedEmailId: null,
      envelopesPassComplete: false,
      bodiesPassComplete: false,
      updatedAt: now,
    }
  );
}

async function retentionCutoff(options: SearchBackfillOptions, now: number): Promise<number | null> {
  const days = options.getRetentionDays ? await options.getRetentionDays() : options.config.retentionDays;
  return days == null ? null : now - days * DAY_MS;
}

/** Newest first, below the saved cursor, until the retention cut-off or the oldest message. */
async function envelopesPage(accountId: string, options: SearchBackfillOptions): Promise<BackfillPageResult> {
  const now = (options.now ?? Date.now)();
  const state = await loadState(options, accountId, now);
  const cutoff = await retentionCutoff(options, now);
  const hasCursor = state.lastIndexedEmailId !== null;
  const rows = await options.pageReads.envelopes(accountId, {
    limit: SEARCH_BACKFILL_PAGE,
    ...(hasCursor
      ? {
          beforeReceivedAt: state.lastIndexedReceivedAt,
          beforeEmailId: state.lastIndexedEmailId ?? undefined,
        }
      : {}),
  });
  const kept = cutoff === null ? rows : rows.filter((row) => row.receivedAt >= cutoff);
  const crossedCutoff = kept.length < rows.length;
  if (kept.length === 0) {
    await options.searchRepo.setIndexState({ ...state, envelopesPassComplete: true, updatedAt: now });
    return finished(0);
  }
  const ids = kept.map((email) => email.id);
  // The three reads go together, one wait for all. No membership event comes
  // for mail stored before indexing began, so the roles are written here or
  // never. A body stored already goes into the same document: written now,
  // it is not written a second time by the bodies pass.
  const [names, roles, bodies] = await Promise.all([
    options.pageReads.attachmentNames(accountId, ids),
    options.pageReads.folderRoles(accountId, ids),
    options.pageReads.bodies(accountId, ids),
  ]);
  const entries = kept.map((email) => {
    const body = bodies.get(email.id);
    const envelope = searchEnvelopeRow(
      email,
      (names.get(email.id) ?? []).map((filename) => ({ filename })),
    );
    const message = { ...envelope, mailboxRoles: paddedRoles(roles.get(email.id) ?? []) };
    return body ? { ...message, bodyText: indexedBodyText(body, body) } : message;
  });
  const committed = await writePage(
    entries,
    (page) => options.searchRepo.insertMessages(page),
    "[SearchBackfillRunner] envelope index failed",
  );
  const last = kept[kept.length - 1] as (typeof kept)[number];
  const complete = crossedCutoff || rows.length < SEARCH_BACKFILL_PAGE;
  await options.searchRepo.setIndexState({
    ...state,
    lastIndexedReceivedAt: last.receivedAt,
    lastIndexedEmailId: last.id,
    envelopesPassComplete: complete,
    updatedAt: now,
  });
  return complete ? finished(committed) : another(committed);
}

/** Bodies of indexed envelopes; a page that finds none stored yet ends the task unfinished. */
async function bodiesPage(accountId: string, options: SearchBackfillOptions): Promise<BackfillPageResult> {
  const now = (options.now ?? Date.now)();
  const markComplete = async () => {
    const state = await loadState(options, accountId, now);
    await options.searchRepo.setIndexState({ ...state, bodiesPassComplete: true, updatedAt: now });
  };
  const emailIds = await options.searchRepo.listUnindexedBodies(accountId, SEARCH_BACKFILL_PAGE);
  if (emailIds.length === 0) {
    await markComplete();
    return finished(0);
  }
  const bodies = await options.pageReads.bodies(accountId, emailIds);
  const patches = emailIds.flatMap((emailId) => {
    const body = bodies.get(emailId);
    return body ? [{ accountId, emailId, bodyText: indexedBodyText(body, body) }] : [];
  });
  const committed = await writePage(
    patches,
    (page) => options.searchRepo.patchBodies(page),
    "[SearchBackfillRunner] body index failed",
  );
  if (committed === 0) return finished(0);
  if (emailIds.length === SEARCH_BACKFILL_PAGE) return another(committed);
  if (committed === emailIds.length) await markComplete();
  return finished(committed);
}
