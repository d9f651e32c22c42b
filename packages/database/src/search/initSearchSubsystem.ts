import type { Database } from "../database";
import type { DatabaseDriver } from "../drivers/types";
import { IndexPageReads } from "./indexPageReads";
import { type SearchAccount, searchAccountGate } from "./searchAccountGate";
import {
  type RetentionDays,
  registerSearchBackfill,
  type SearchBackfillScheduler,
  type SearchIndexTask,
} from "./searchBackfill";
import {
  registerSearchCleanupRepoProvider,
  registerSearchEngine,
  registerThreadSearchEngine,
  resetSearchEngines,
} from "./searchEngine";
import { ResultMessageReads } from "./resultMessageReads";
import { SearchIndexer } from "./searchIndexer";
import { SearchRepo } from "./searchRepo";
import { keepSearchPages } from "./searchPageCache";
import { runThreadSearchBackfill } from "./threadSearchBackfill";
import { ThreadSearchIndexer } from "./threadSearchIndexer";
import { ThreadSearchRepo } from "./threadSearchRepo";

export interface SearchLogger {
  warn(message: string, ...data: unknown[]): void;
}

/** The backfill scheduler, as the search start-up uses it. */
export interface SearchBackfillQueue extends SearchBackfillScheduler {
  enqueue(task: SearchIndexTask): void;
}

export interface SearchBootstrapEntry {
  kind: "ready" | "locked";
  account: { id: string };
}

export interface SearchBootstrapDeps {
  db: Pick<
    Database,
    "driver" | "events" | "emails" | "bodies" | "attachments" | "emailMailboxes" | "mailboxes"
  >;
  /** Opens and migrates "corvanta-search.db". */
  openSearchDatabase: () => Promise<DatabaseDriver>;
  /** The offline-retention setting, asked on every backfill page. */
  getRetentionDays?: () => RetentionDays | Promise<RetentionDays>;
  defaultRetentionDays?: RetentionDays;
  /** Where the search backfill runs; without it only the thread index is backfilled. */
  scheduler?: SearchBackfillQueue | null;
  /**
   * Awaited between two pages of the thread index's first pass; a zero-delay
   * timer unless given. Start-up waits there while the user works.
   */
  betweenThreadPages?: () => Promise<void>;
  /** The inbox store's accounts, for the account gate; every account is indexed without it. */
  listAccounts?: () => readonly SearchAccount[];
  logger?: SearchLogger;
}

export interface SearchBootstrapState {
  searchRepo: SearchRepo | null;
  indexer: SearchIndexer | null;
  threadSearchRepo: ThreadSearchRepo | null;
  enqueueInitialBackfill(entries: readonly SearchBootstrapEntry[]): Promise<void>;
}

const UNAVAILABLE: SearchBootstrapState = {
  searchRepo: null,
  indexer: null,
  threadSearchRepo: null,
  enqueueInitialBackfill: async () => undefined,
};

/**
 * Opens the search file, starts both indexers and registers both engines.
 * Search is never essential: a failure is logged and leaves nothing
 * registered but the clean-up provider.
 */
export async function initSearchSubsystem(deps: SearchBootstrapDeps): Promise<SearchBootstrapState> {
  const { db } = deps;
  const logger = deps.logger ?? console;
  const gate = deps.listAccounts ? searchAccountGate(deps.listAccounts) : () => true;
  registerSearchCleanupRepoProvider(async () => new SearchRepo(await deps.openSearchDatabase()));

  const started: { stop(): void }[] = [];
  try {
    const searchRepo = new SearchRepo(await deps.openSearchDatabase());
    const sources = {
      emailRepo: db.emails,
      bodyRepo: db.bodies,
      attachmentRepo: db.attachments,
      emailMailboxRepo: db.emailMailboxes,
      mailboxRepo: db.mailboxes,
    };
    const indexer = new SearchIndexer({ ...sources, bus: db.events, searchRepo, shouldIndexAccount: gate });
    indexer.start();
    started.push(indexer);
    registerSearchEngine(indexer, searchRepo, new ResultMessageReads(db.driver));

    const scheduler = deps.scheduler ?? null;
    if (scheduler) {
      registerSearchBackfill({
        pageReads: new IndexPageReads(db.driver),
        scheduler,
        searchRepo,
        config: { retentionDays: deps.defaultRetentionDays ?? null },
        ...(deps.getRetentionDays ? { getRetentionDays: deps.getRetentionDays } : {}),
        shouldIndexAccount: gate,
      });
    }

    // The thread index lives in the mail store: its queries and the completion
    // of their hits from the messages read that connection's pages.
    await keepSearchPages(db.driver);
    const threadSearchRepo = new ThreadSearchRepo(db.driver);
    const threadIndexer = new ThreadSearchIndexer({
      bus: db.events,
      emailRepo: db.emails,
      bodyRepo: db.bodies,
      searchRepo: threadSearchRepo,
      shouldIndexAccount: gate,
    });
    threadIndexer.start();
    started.push(threadIndexer);
    registerThreadSearchEngine(threadIndexer, threadSearchRepo);

    const enqueueInitialBackfill = async (entries: readonly SearchBootstrapEntry[]) => {
      const accountIds = entries
        .filter((e) => e.kind === "ready" && gate(e.account.id))
        .map((e) => e.account.id);
      for (const accountId of accountIds) {
        try {
          const state = await searchRepo.getIndexState(accountId);
          const pass = !state?.envelopesPassComplete
            ? "envelopes"
            : !state.bodiesPassComplete
              ? "bodies"
              : null;
          if (pass) scheduler?.enqueue({ kind: "search_index", accountId, pass });
        } catch (error) {
          logger.warn(
            `[bootstrap/search] failed to enqueue initial backfill for ${accountId} (non-fatal):`,
            error,
          );
        }
      }
      for (const accountId of accountIds) {
        runThreadSearchBackfill(accountId, {
          listUnindexedThreadIds: (a, limit, after) =>
            threadSearchRepo.listUnindexedThreadIds(a, limit, after),
          reindexThread: (a, threadId) => threadIndexer.reindexThread(a, threadId),
          reindexThreads: (a, threadIds) => threadIndexer.reindexEach(a, threadIds),
          ...(deps.betweenThreadPages ? { yieldBetweenChunks: deps.betweenThreadPages } : {}),
        }).catch((error: unknown) =>
          logger.warn(
            `[bootstrap/search] thread-search backfill failed for ${accountId} (non-fatal):`,
            error,
          ),
        );
      }
    };
    return { searchRepo, indexer, threadSearchRepo, enqueueInitialBackfill };
  } catch (error) {
    logger.warn(
      "[bootstrap/search] search subsystem init failed (non-fatal — search will be unavailable this session):",
      error,
    );
    for (const indexer of started) indexer.stop();
    resetSearchEngines();
    return UNAVAILABLE;
  }
}
