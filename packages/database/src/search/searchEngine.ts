import { compileQuery, hasFilters } from "@corvanta/core/search/compileQuery";
import { parseQuery, queryNeedsEnvelopeSearch } from "@corvanta/core/search/queryParser";
import { loudSlot, type LoudSlot } from "@corvanta/core/platform/serviceRegistry";

import type { ResultMessage, ResultMessageReads } from "./resultMessageReads";
import type { SearchIndexer } from "./searchIndexer";
import type { SearchRepo } from "./searchRepo";
import type { EmailSnippet, SearchScope } from "./searchRows";
import type { ThreadSearchIndexer } from "./threadSearchIndexer";
import type { ThreadSearchRepo } from "./threadSearchRepo";
import type { ThreadSearchHit, ThreadSearchOptions } from "./threadSearchRows";

export const SEARCH_RESULT_LIMIT = 50;

export interface SearchInput {
  query: string;
  scope: SearchScope;
}

export interface SearchResultRow {
  accountId: string;
  emailId: string;
  threadId: string;
  receivedAt: number;
  isRead: boolean;
  isStarred: boolean;
  subject: string;
  preview: string;
  from: { email: string; name: string | null };
  /** Null until snippets are fetched. */
  snippet: EmailSnippet | null;
}

export interface SearchOutput {
  results: SearchResultRow[];
  matchExpr: string | null;
  /** The query could not be read (a date operator's value, say): shown to the user instead of results. */
  error?: string;
}

export interface SearchEngine {
  indexer: SearchIndexer;
  searchRepo: SearchRepo;
}

interface EnvelopeEngine extends SearchEngine {
  messages: Pick<ResultMessageReads, "getMany">;
}

interface ThreadEngine {
  indexer: ThreadSearchIndexer;
  repo: ThreadSearchRepo;
}

// Registered by the search subsystem's start-up, not by the platform services: kept out of their history.
const envelopeSlot = loudSlot<EnvelopeEngine>("SearchEngine", "registerSearchEngine", { noted: false });
const threadSlot = loudSlot<ThreadEngine>("ThreadSearchEngine", "registerThreadSearchEngine", {
  noted: false,
});
const registered = <T>(slot: LoudSlot<T>): T | null => (slot.has() ? slot.get() : null);
let cleanupProvider: (() => Promise<SearchRepo>) | null = null;
const NONE: SearchOutput = { results: [], matchExpr: null };

/** The message index; results are completed from the mail store through `messages`. */
export function registerSearchEngine(
  indexer: SearchIndexer,
  searchRepo: SearchRepo,
  messages: Pick<ResultMessageReads, "getMany">,
): void {
  envelopeSlot.register({ indexer, searchRepo, messages });
}

export function getSearchEngine(): SearchEngine {
  return envelopeSlot.get();
}

export function hasSearchEngine(): boolean {
  return envelopeSlot.has();
}

export function registerThreadSearchEngine(indexer: ThreadSearchIndexer, repo: ThreadSearchRepo): void {
  threadSlot.register({ indexer, repo });
}

export function hasThreadSearchEngine(): boolean {
  return threadSlot.has();
}

/** Back to the unregistered state, indexers stopped: a start-up that failed half-way leaves nothing running. */
export function resetSearchEngines(): void {
  registered(envelopeSlot)?.indexer.stop();
  registered(threadSlot)?.indexer.stop();
  envelopeSlot.reset();
  threadSlot.reset();
}

/** Opens the search file for account clean-up when no engine has opened it. */
export function registerSearchCleanupRepoProvider(provider: (() => Promise<SearchRepo>) | null): void {
  cleanupProvider = provider;
}

/** The repository account removal purges from; null when the search file cannot be opened. */
export async function getSearchCleanupRepo(): Promise<SearchRepo | null> {
  const envelopeEngine = registered(envelopeSlot);
  if (envelopeEngine) return envelopeEngine.searchRepo;
  if (!cleanupProvider) return null;
  try {
    return await cleanupProvider();
  } catch (error) {
    console.warn("[searchEngine] cleanup repo unavailable (non-fatal — skipping search cleanup):", error);
    return null;
  }
}

/**
 * Which engine serves a query: the thread index takes plain words only (it
 * requires every word, as a prefix), so operators, negation, OR and quoted
 * phrases go to the message index. Null while neither is registered.
 */
export function chooseSearchEngine(query: string): "threads" | "envelopes" | null {
  if (threadSlot.has() && !queryNeedsEnvelopeSearch(query)) return "threads";
  return envelopeSlot.has() ? "envelopes" : null;
}

/** Messages matching the query, in the index's order; a blank search never lists the whole store. */
export async function search(input: SearchInput, limit = SEARCH_RESULT_LIMIT): Promise<SearchOutput> {
  const query = input.query.trim();
  const envelopeEngine = registered(envelopeSlot);
  if (!query || !envelopeEngine) return NONE;
  const tree = parseQuery(query);
  if (!tree) return NONE;
  const compiled = compileQuery(tree);
  if (compiled.error !== undefined) return { ...NONE, error: compiled.error };
  if (compiled.matchesNothing) return NONE;
  if (!compiled.union && compiled.matchExpr === null && !hasFilters(compiled.where)) return NONE;
  const { searchRepo, messages } = envelopeEngine;
  const hits = await searchRepo.search(compiled, input.scope, limit);
  // One read per account rather than one per hit: the reads are still serial, so they do not
  // crowd the sync engine's transactions, without a round trip for every result.
  const stored = new Map<string, Map<string, ResultMessage>>();
  for (const accountId of new Set(hits.map((hit) => hit.accountId))) {
    const ids = hits.filter((hit) => hit.accountId === accountId).map((hit) => hit.emailId);
    stored.set(accountId, await messages.getMany(accountId, ids));
  }
  const results: SearchResultRow[] = [];
  for (const hit of hits) {
    // A message gone since it was indexed is skipped.
    const message = stored.get(hit.accountId)?.get(hit.emailId);
    if (!message) continue;
    results.push({
      accountId: hit.accountId,
      emailId: hit.emailId,
      threadId: message.threadId,
      receivedAt: hit.receivedAt,
      isRead: message.isRead,
      isStarred: message.isStarred,
      subject: message.subject,
      preview: message.preview,
      from: message.from,
      snippet: null,
    });
  }
  return { results, matchExpr: compiled.matchExpr };
}

/** Highlighted subject and body excerpts of results whose search had a match expression. */
export async function fetchSearchSnippets(
  hits: readonly Pick<SearchResultRow, "accountId" | "emailId">[],
  matchExpr: string,
): Promise<EmailSnippet[]> {
  const envelopeEngine = registered(envelopeSlot);
  return envelopeEngine ? envelopeEngine.searchRepo.fetchSnippets(hits, matchExpr) : [];
}

/** Threads matching every word of the query; none before the thread index is registered. */
export async function searchThreads(
  query: string,
  options: ThreadSearchOptions = {},
): Promise<ThreadSearchHit[]> {
  const threadEngine = registered(threadSlot);
  return threadEngine ? threadEngine.repo.search(query, options) : [];
}
