import { compileQuery, hasFilters } from "@corvanta/core/search/compileQuery";
import { parseQuery, queryNeedsEnvelopeSearch } from "@corvanta/core/search/queryParser";
import { notRegisteredMessage } from "@corvanta/core/platform/serviceRegistry";

import type { EmailRepo } from "../repositories/emailRepo";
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
  emails: Pick<EmailRepo, "get">;
}

interface ThreadEngine {
  indexer: ThreadSearchIndexer;
  repo: ThreadSearchRepo;
}

let envelopeEngine: EnvelopeEngine | null = null;
let threadEngine: ThreadEngine | null = null;
let cleanupProvider: (() => Promise<SearchRepo>) | null = null;
const NONE: SearchOutput = { results: [], matchExpr: null };

/** The message index; results are completed from the mail store through `emails`. */
export function registerSearchEngine(
  indexer: SearchIndexer,
  searchRepo: SearchRepo,
  emails: Pick<EmailRepo, "get">,
): void {
  envelopeEngine = { indexer, searchRepo, emails };
}

export function getSearchEngine(): SearchEngine {
  if (!envelopeEngine) throw new Error(notRegisteredMessage("SearchEngine", "registerSearchEngine"));
  return envelopeEngine;
}

export function hasSearchEngine(): boolean {
  return envelopeEngine !== null;
}

export function registerThreadSearchEngine(indexer: ThreadSearchIndexer, repo: ThreadSearchRepo): void {
  threadEngine = { indexer, repo };
}

export function hasThreadSearchEngine(): boolean {
  return threadEngine !== null;
}

/** Back to the unregistered state, indexers stopped: a start-up that failed half-way leaves nothing running. */
export function resetSearchEngines(): void {
  envelopeEngine?.indexer.stop();
  threadEngine?.indexer.stop();
  envelopeEngine = null;
  threadEngine = null;
}

/** Opens the search file for account clean-up when no engine has opened it. */
export function registerSearchCleanupRepoProvider(provider: (() => Promise<SearchRepo>) | null): void {
  cleanupProvider = provider;
}

/** The repository account removal purges from; null when the search file cannot be opened. */
export async function getSearchCleanupRepo(): Promise<SearchRepo | null> {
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
  if (threadEngine && !queryNeedsEnvelopeSearch(query)) return "threads";
  return envelopeEngine ? "envelopes" : null;
}

/** Messages matching the query, in the index's order; a blank search never lists the whole store. */
export async function search(input: SearchInput, limit = SEARCH_RESULT_LIMIT): Promise<SearchOutput> {
  const query = input.query.trim();
  if (!query || !envelopeEngine) return NONE;
  const tree = parseQuery(query);
  if (!tree) return NONE;
  const compiled = compileQuery(tree);
  if (compiled.error !== undefined) return { ...NONE, error: compiled.error };
  if (compiled.matchesNothing) return NONE;
  if (!compiled.union && compiled.matchExpr === null && !hasFilters(compiled.where)) return NONE;
  const { searchRepo, emails } = envelopeEngine;
  const hits = await searchRepo.search(compiled, input.scope, limit);
  const results: SearchResultRow[] = [];
  // One read at a time, so the reads do not crowd the sync engine's transactions.
  for (const hit of hits) {
    const email = await emails.get(hit.accountId, hit.emailId);
    if (!email) continue;
    results.push({
      accountId: hit.accountId,
      emailId: hit.emailId,
      threadId: email.threadId,
      receivedAt: hit.receivedAt,
      isRead: email.isRead,
      isStarred: email.isStarred,
      subject: email.subject,
      preview: email.preview,
      from: { email: email.from.address, name: email.from.displayName },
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
  return envelopeEngine ? envelopeEngine.searchRepo.fetchSnippets(hits, matchExpr) : [];
}

/** Threads matching every word of the query; none before the thread index is registered. */
export async function searchThreads(
  query: string,
  options: ThreadSearchOptions = {},
): Promise<ThreadSearchHit[]> {
  return threadEngine ? threadEngine.repo.search(query, options) : [];
}
