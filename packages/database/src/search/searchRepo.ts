import type { CompiledBranch, CompiledQuery } from "@corvanta/core/search/queryTypes";

import { execPipelined, queryPipelined, type Statement } from "../drivers/pipelined";
import { readCommitted } from "../drivers/readCommitted";
import type { DatabaseDriver, SqlValue } from "../drivers/types";
import { placeholders, repeated, rowPlaceholders } from "../repositories/sqlLists";
import { bm25Expression, rankExpression, rankOrderBy } from "./ranking";
import type {
  BodyPatchRow,
  EmailSnippet,
  EnvelopeInsertRow,
  IndexedMessageRow,
  MetadataPatchRow,
  SearchHit,
  SearchIndexState,
  SearchScope,
} from "./searchRows";
import { searchConditions } from "./searchConditions";
import {
  chunks,
  type EnvelopeColumns,
  keyList,
  keyOf,
  lastPerKey,
  replaceDocumentStatements,
} from "./searchDocuments";
import { SNIPPET_CLOSE, SNIPPET_OPEN, snippetSegments } from "./snippetSegments";

const flag = (value: boolean) => (value ? 1 : 0);

/**
 * What an envelope write does with a stored row's roles: the live indexer
 * keeps them (they belong to the membership path), a page of stored mail
 * replaces them with the roles it read.
 */
type StoredRoles = "keep" | "replace";

interface HitRow {
  accountId: string;
  emailId: string;
  threadId: string;
  receivedAt: number;
  isUnread: number;
  isStarred: number;
  score: number;
}

const HIT_COLUMNS = `m.account_id AS accountId, m.email_id AS emailId, m.thread_id AS threadId,
  m.received_at AS receivedAt, m.is_unread AS isUnread, m.is_starred AS isStarred`;

/** The only reader and writer of the search index file. */
export class SearchRepo {
  constructor(private readonly driver: DatabaseDriver) {}

  /**
   * Writes the envelope of a message. A body already in the document is kept:
   * a flag change rewrites the envelope and must not make the message
   * unsearchable by its body until the body is indexed again.
   */
  insertEnvelope(row: EnvelopeInsertRow): Promise<void> {
    return this.insertEnvelopes([row]);
  }

  /** `insertEnvelope` for many messages in one transaction, a hundred rows a statement. */
  insertEnvelopes(envelopes: readonly EnvelopeInsertRow[]): Promise<void> {
    return this.insertRows(envelopes, "keep");
  }

  /**
   * Whole messages as a page of stored mail gives them: each row's roles are
   * its folders' roles and replace the stored ones, and a row may carry its
   * body text, so that message's document is written once, whole, its body
   * counted as indexed and not written a second time by `patchBodies`.
   */
  insertMessages(messages: readonly IndexedMessageRow[]): Promise<void> {
    return this.insertRows(messages, "replace");
  }

  /**
   * Three waits in all, however many chunks: every chunk's rowids are claimed
   * and read back together, then the bodies to keep are read, then every
   * chunk's writes go at once.
   */
  private insertRows(rows: readonly IndexedMessageRow[], roles: StoredRoles): Promise<void> {
    if (rows.length === 0) return Promise.resolve();
    return this.driver.transaction(async (tx) => {
      const parts = await Promise.all(chunks(lastPerKey(rows)).map((part) => locateDocuments(tx, part)));
      const bodies = await storedBodies(
        tx,
        parts.flat().filter((d) => d.keepsBody),
      );
      await execPipelined(
        tx,
        parts.flatMap((part) => envelopeStatements(part, bodies, roles)),
      );
    });
  }

  /** Puts the body into the document of a message whose envelope is indexed; otherwise nothing. */
  patchBody(row: BodyPatchRow): Promise<void> {
    return this.patchBodies([row]);
  }

  /** `patchBody` for many messages in one transaction. */
  patchBodies(patches: readonly BodyPatchRow[]): Promise<void> {
    if (patches.length === 0) return Promise.resolve();
    return this.driver.transaction(async (tx) => {
      const parts = chunks(lastPerKey(patches));
      const found = await queryPipelined<IndexedDocument>(tx, parts.map(indexedDocumentsOf));
      await execPipelined(
        tx,
        parts.flatMap((part, i) => bodyPatchStatements(part, found[i] ?? [])),
      );
    });
  }

  async updateMetadata(patch: MetadataPatchRow): Promise<void> {
    const columns: Array<[string, SqlValue]> = [];
    if (patch.isUnread !== undefined) columns.push(["is_unread", flag(patch.isUnread)]);
    if (patch.isStarred !== undefined) columns.push(["is_starred", flag(patch.isStarred)]);
    if (patch.mailboxRoles !== undefined) columns.push(["mailbox_roles", patch.mailboxRoles]);
    if (columns.length === 0) return;
    await this.driver.exec(
      `UPDATE message_meta SET ${columns.map(([name]) => `${name} = ?`).join(", ")}
       WHERE account_id = ? AND email_id = ?`,
      [...columns.map(([, value]) => value), patch.accountId, patch.emailId],
    );
  }

  deleteMany(accountId: string, emailIds: readonly string[]): Promise<void> {
    if (emailIds.length === 0) return Promise.resolve();
    return this.driver.transaction((tx) => deleteManyIn(tx, accountId, emailIds));
  }

  async markAccountForDeletion(accountId: string): Promise<void> {
    await this.driver.exec(
      `INSERT INTO search_pending_deletions(account_id, marked_at) VALUES (?, ?)
       ON CONFLICT(account_id) DO UPDATE SET marked_at = excluded.marked_at`,
      [accountId, Date.now()],
    );
  }

  /** Removes up to `chunkSize` of a marked account's messages; true once none are left and the mark is gone. */
  drainDeletion(accountId: string, chunkSize: number): Promise<boolean> {
    const limit = Math.max(1, Math.floor(chunkSize));
    return this.driver.transaction(async (tx) => {
      const rows = await tx.query<{ emailId: string }>(
        "SELECT email_id AS emailId FROM message_meta WHERE account_id = ? LIMIT ?",
        [accountId, limit],
      );
      await deleteManyIn(
        tx,
        accountId,
        rows.map((r) => r.emailId),
      );
      if (rows.length === limit) return false;
      // Documents whose metadata row was never written, and the account's progress row.
      await tx.exec(
        "DELETE FROM message_fts WHERE rowid IN (SELECT rowid FROM message_rowid WHERE account_id = ?)",
        [accountId],
      );
      for (const table of ["message_rowid", "search_index_state", "search_pending_deletions"]) {
        await tx.exec(`DELETE FROM ${table} WHERE account_id = ?`, [accountId]);
      }
      return true;
    });
  }

  /** Rebuilds the full-text index from its stored content; blocking, for an explicit user action. */
  async rebuildFtsIndex(): Promise<void> {
    await this.driver.exec("INSERT INTO message_fts(message_fts) VALUES('rebuild')");
  }

  /**
   * Newest first when there is no text to rank by (no match expression, or
   * operators only); else by the blended rank.
   */
  async search(compiled: CompiledQuery, scope: SearchScope, limit: number): Promise<SearchHit[]> {
    if (compiled.matchesNothing || compiled.error !== undefined) return [];
    if (compiled.union) return this.searchUnion(compiled.union, scope, limit);
    return this.searchOne(compiled, scope, limit);
  }

  /**
   * The union of branches, newest first: each branch gives its newest
   * `limit` hits, so the newest `limit` of the union are among them.
   */
  private async searchUnion(
    branches: readonly CompiledBranch[],
    scope: SearchScope,
    limit: number,
  ): Promise<SearchHit[]> {
    const hits = new Map<string, SearchHit>();
    for (const branch of branches) {
      for (const hit of await this.searchOne({ ...branch, pureStructured: true }, scope, limit)) {
        hits.set(keyOf(hit), hit);
      }
    }
    return [...hits.values()]
      .sort((a, b) => b.receivedAt - a.receivedAt || (a.emailId < b.emailId ? -1 : 1))
      .slice(0, limit);
  }

  private async searchOne(compiled: CompiledQuery, scope: SearchScope, limit: number): Promise<SearchHit[]> {
    const conditions = searchConditions(compiled.where, scope);
    let rows: HitRow[];
    if (compiled.matchExpr === null) {
      rows = await readCommitted<HitRow>(
        this.driver,
        `SELECT ${HIT_COLUMNS}, 0 AS score FROM message_meta m
         WHERE ${conditions.sql} ORDER BY m.received_at DESC LIMIT ?`,
        [...conditions.params, limit],
      );
    } else {
      const [position, order] = compiled.pureStructured
        ? ["received_at", "received_at DESC"]
        : [rankExpression(), rankOrderBy()];
      // The match is the outer loop (CROSS JOIN keeps it so), so the plan
      // never probes the index per metadata row. Each hit's ranking row, with
      // its document's length for bm25, comes from the ranking index alone;
      // only the best hits are then read whole.
      rows = await readCommitted<HitRow>(
        this.driver,
        `SELECT ${HIT_COLUMNS}, best.bm25_raw AS score FROM (
           SELECT doc_rowid, bm25_raw, ${position} AS position FROM (
             SELECT m.doc_rowid AS doc_rowid, m.received_at AS received_at, m.is_unread AS is_unread,
               m.is_starred AS is_starred, m.notability AS notability, ${bm25Expression("m.doc_length")}
             FROM message_fts CROSS JOIN message_meta m ON m.doc_rowid = message_fts.rowid
             WHERE message_fts MATCH ? AND ${conditions.sql}
           ) ORDER BY ${order} LIMIT ?
         ) best
         JOIN message_meta m ON m.doc_rowid = best.doc_rowid
         ORDER BY best.position DESC`,
        [compiled.matchExpr, ...conditions.params, limit],
      );
    }
    return rows.map((r) => ({ ...r, isUnread: r.isUnread === 1, isStarred: r.isStarred === 1 }));
  }

  /** Subject and body snippets of each hit, in hit order; null where the hit has no matching document. */
  async fetchSnippets(
    hits: readonly Pick<SearchHit, "accountId" | "emailId">[],
    matchExpr: string,
  ): Promise<EmailSnippet[]> {
    const texts = new Map<string, { subject: string; body: string }>();
    for (const part of chunks(hits)) {
      const rows = await readCommitted<{
        accountId: string;
        emailId: string;
        subject: string;
        body: string;
      }>(
        this.driver,
        `SELECT r.account_id AS accountId, r.email_id AS emailId,
           snippet(message_fts, 1, ?, ?, '…', 10) AS subject,
           snippet(message_fts, 0, ?, ?, '…', 24) AS body
         FROM message_fts JOIN message_rowid r ON r.rowid = message_fts.rowid
         WHERE message_fts MATCH ? AND message_fts.rowid IN (
           SELECT rowid FROM message_rowid WHERE (account_id, email_id) IN (VALUES ${rowPlaceholders(part.length, 2)})
         )`,
        [
          SNIPPET_OPEN,
          SNIPPET_CLOSE,
          SNIPPET_OPEN,
          SNIPPET_CLOSE,
          matchExpr,
          ...part.flatMap((h) => [h.accountId, h.emailId]),
        ],
      );
      for (const row of rows) texts.set(`${row.accountId}\n${row.emailId}`, row);
    }
    return hits.map((hit) => {
      const text = texts.get(`${hit.accountId}\n${hit.emailId}`);
      return {
        emailId: hit.emailId,
        subject: text ? snippetSegments(text.subject) : null,
        body: text ? snippetSegments(text.body) : null,
      };
    });
  }

  async listUnindexedBodies(accountId: string, limit: number): Promise<string[]> {
    const rows = await this.driver.query<{ emailId: string }>(
      "SELECT email_id AS emailId FROM message_meta WHERE account_id = ? AND body_indexed = 0 LIMIT ?",
      [accountId, limit],
    );
    return rows.map((r) => r.emailId);
  }

  async getIndexState(accountId: string): Promise<SearchIndexState | null> {
    const [row] = await this.driver.query<{
      lastIndexedReceivedAt: number;
      lastIndexedEmailId: string | null;
      envelopesPassComplete: number;
      bodiesPassComplete: number;
      updatedAt: number;
    }>(
      `SELECT last_indexed_received_at AS lastIndexedReceivedAt, last_indexed_email_id AS lastIndexedEmailId,
         envelopes_pass_complete AS envelopesPassComplete, bodies_pass_complete AS bodiesPassComplete,
         updated_at AS updatedAt
       FROM search_index_state WHERE account_id = ?`,
      [accountId],
    );
    if (!row) return null;
    return {
      accountId,
      ...row,
      envelopesPassComplete: row.envelopesPassComplete === 1,
      bodiesPassComplete: row.bodiesPassComplete === 1,
    };
  }

  async setIndexState(state: SearchIndexState): Promise<void> {
    await this.driver.exec(
      `INSERT OR REPLACE INTO search_index_state(account_id, last_indexed_received_at, last_indexed_email_id,
         envelopes_pass_complete, bodies_pass_complete, updated_at) VALUES (?, ?, ?, ?, ?, ?)`,
      [
        state.accountId,
        state.lastIndexedReceivedAt,
        state.lastIndexedEmailId,
        flag(state.envelopesPassComplete),
        flag(state.bodiesPassComplete),
        state.updatedAt,
      ],
    );
  }
}

/** Each message's document, rowid and metadata row, inside the caller's transaction. */
async function deleteManyIn(
  tx: DatabaseDriver,
  accountId: string,
  emailIds: readonly string[],
): Promise<void> {
  await execPipelined(
    tx,
    chunks(emailIds).flatMap((part): Statement[] => {
      const ids = placeholders(part.length);
      const params = [accountId, ...part];
      return [
        [
          `DELETE FROM message_fts WHERE rowid IN (
             SELECT rowid FROM message_rowid WHERE account_id = ? AND email_id IN (${ids}))`,
          params,
        ],
        [`DELETE FROM message_rowid WHERE account_id = ? AND email_id IN (${ids})`, params],
        [`DELETE FROM message_meta WHERE account_id = ? AND email_id IN (${ids})`, params],
      ];
    }),
  );
}

/** The length in tokens of the document with the given rowid, as FTS5 counted it when writing it. */
const documentLength = (rowid: string) =>
  `(SELECT docsize_tokens(s.sz) FROM message_fts_docsize s WHERE s.id = ${rowid})`;

/** A metadata row's values; the document's length is read from the document just written. */
const META_ROW = `(${placeholders(16)}, ${documentLength("?")})`;

/** A message's row to write, with its document's rowid and what the index holds of it already. */
interface LocatedDocument {
  row: IndexedMessageRow;
  rowid: number;
  /** No document or metadata row exists yet: they are written together. */
  isNew: boolean;
  /** The row carries no body and the stored document has one, to be written back. */
  keepsBody: boolean;
}

/**
 * Claims the rowids of distinct messages, at most a chunk, and reads them
 * back with whether each is indexed already, in one wait: both statements
 * go together inside the caller's transaction.
 */
async function locateDocuments(
  tx: DatabaseDriver,
  rows: readonly IndexedMessageRow[],
): Promise<LocatedDocument[]> {
  const keys = keyList("r", rows);
  const [, found] = await Promise.all([
    tx.exec(
      `INSERT OR IGNORE INTO message_rowid(account_id, email_id) VALUES ${rowPlaceholders(rows.length, 2)}`,
      rows.flatMap((r) => [r.accountId, r.emailId]),
    ),
    tx.query<{ rowid: number; accountId: string; emailId: string; bodyIndexed: number | null }>(
      `SELECT r.rowid AS rowid, r.account_id AS accountId, r.email_id AS emailId, m.body_indexed AS bodyIndexed
       FROM message_rowid r
       LEFT JOIN message_meta m ON m.account_id = r.account_id AND m.email_id = r.email_id
       WHERE ${keys.sql}`,
      keys.params,
    ),
  ]);
  const byKey = new Map(found.map((f) => [keyOf(f), f]));
  return rows.map((row) => {
    const key = byKey.get(keyOf(row));
    if (!key) {
      throw new Error(
        `SearchRepo.insertEnvelope: failed to read back rowid for ${row.accountId}/${row.emailId}`,
      );
    }
    return {
      row,
      rowid: key.rowid,
      isNew: key.bodyIndexed === null,
      keepsBody: row.bodyText === undefined && key.bodyIndexed === 1,
    };
  });
}

/** The indexed bodies of the documents, by rowid, a chunk a statement sent together. */
async function storedBodies(
  tx: DatabaseDriver,
  documents: readonly LocatedDocument[],
): Promise<Map<number, string>> {
  const pages = await queryPipelined<{ rowid: number; body: string }>(
    tx,
    chunks(documents.map((d) => d.rowid)).map((rowids): Statement => [
      `SELECT rowid, body FROM message_fts WHERE rowid IN (${placeholders(rowids.length)})`,
      rowids,
    ]),
  );
  return new Map(pages.flat().map((k) => [k.rowid, k.body]));
}

/**
 * The writes of a chunk of envelopes. A row that carries its body text gets
 * it in the same document and counts as body-indexed; any other keeps the
 * body already indexed.
 */
function envelopeStatements(
  documents: readonly LocatedDocument[],
  bodies: ReadonlyMap<number, string>,
  roles: StoredRoles,
): Statement[] {
  return [
    ...replaceDocumentStatements(
      documents.map(({ row, rowid, isNew }) => ({
        ...row,
        rowid,
        isNew,
        body: row.bodyText ?? bodies.get(rowid) ?? "",
      })),
    ),
    [
      `INSERT INTO message_meta(account_id, email_id, thread_id, received_at, is_unread, is_starred,
         has_attachment, mailbox_roles, fts_subject, fts_from_name, fts_from_email, fts_to_addresses,
         fts_attachment_names, notability, doc_rowid, body_indexed, doc_length)
       VALUES ${repeated(META_ROW, documents.length)}
       ON CONFLICT(account_id, email_id) DO UPDATE SET
         thread_id = excluded.thread_id, received_at = excluded.received_at,
         is_unread = excluded.is_unread, is_starred = excluded.is_starred,
         has_attachment = excluded.has_attachment, fts_subject = excluded.fts_subject,
         fts_from_name = excluded.fts_from_name, fts_from_email = excluded.fts_from_email,
         fts_to_addresses = excluded.fts_to_addresses, fts_attachment_names = excluded.fts_attachment_names,
         notability = excluded.notability, doc_rowid = excluded.doc_rowid, doc_length = excluded.doc_length,
         body_indexed = MAX(message_meta.body_indexed, excluded.body_indexed)${
           roles === "replace" ? ", mailbox_roles = excluded.mailbox_roles" : ""
         }`,
      documents.flatMap(({ row, rowid }) => [
        row.accountId,
        row.emailId,
        row.threadId,
        row.receivedAt,
        flag(row.isUnread),
        flag(row.isStarred),
        flag(row.hasAttachment),
        row.mailboxRoles,
        row.subject,
        row.fromName,
        row.fromEmail,
        row.toAddresses,
        row.attachmentNames,
        row.notability ?? null,
        rowid,
        flag(row.bodyText !== undefined),
        rowid,
      ]),
    ],
  ];
}

type IndexedDocument = EnvelopeColumns & { rowid: number; accountId: string; emailId: string };

/** The read of the indexed documents among a chunk of patches, with their envelope columns. */
function indexedDocumentsOf(patches: readonly BodyPatchRow[]): Statement {
  const keys = keyList("r", patches);
  return [
    `SELECT r.rowid AS rowid, r.account_id AS accountId, r.email_id AS emailId, m.fts_subject AS subject,
       m.fts_from_name AS fromName, m.fts_from_email AS fromEmail, m.fts_to_addresses AS toAddresses,
       m.fts_attachment_names AS attachmentNames
     FROM message_rowid r
     JOIN message_meta m ON m.account_id = r.account_id AND m.email_id = r.email_id
     WHERE ${keys.sql}`,
    keys.params,
  ];
}

/** The writes that put a chunk's bodies into its indexed documents; those never indexed are passed over. */
function bodyPatchStatements(
  patches: readonly BodyPatchRow[],
  found: readonly IndexedDocument[],
): Statement[] {
  if (found.length === 0) return [];
  const text = new Map(patches.map((p) => [keyOf(p), p.bodyText]));
  const indexed = keyList("message_meta", found);
  return [
    ...replaceDocumentStatements(found.map((f) => ({ ...f, body: text.get(keyOf(f)) ?? "" }))),
    [
      `UPDATE message_meta SET body_indexed = 1, doc_length = ${documentLength("message_meta.doc_rowid")}
       WHERE ${indexed.sql}`,
      indexed.params,
    ],
  ];
}
