import { cjkBigrams } from "@corvanta/core/search/cjkBigrams";

import type { Statement } from "../drivers/pipelined";
import type { SqlValue } from "../drivers/types";
import { chunked, placeholders, rowPlaceholders } from "../repositories/sqlLists";

/** The envelope columns of a message's document, as message_meta keeps copies of them. */
export interface EnvelopeColumns {
  subject: string;
  fromName: string;
  fromEmail: string;
  toAddresses: string;
  attachmentNames: string;
}

export interface SearchDocument extends EnvelopeColumns {
  rowid: number;
  body: string;
  /** No document of this rowid exists yet, so there is none to delete first. */
  isNew?: boolean;
}

export interface MessageKey {
  accountId: string;
  emailId: string;
}

/** Rows per statement: the widest (message_meta, 16 values a row) stays far under the parameter limit. */
export const DOCUMENT_CHUNK = 100;

export const chunks = <T>(items: readonly T[]): T[][] => chunked(items, DOCUMENT_CHUNK);

/** "(r.account_id, r.email_id) IN (VALUES ...)" for the keys, with its parameters. */
export function keyList(alias: string, keys: readonly MessageKey[]): { sql: string; params: SqlValue[] } {
  return {
    sql: `(${alias}.account_id, ${alias}.email_id) IN (VALUES ${rowPlaceholders(keys.length, 2)})`,
    params: keys.flatMap((k) => [k.accountId, k.emailId]),
  };
}

export const keyOf = (k: MessageKey) => `${k.accountId}\n${k.emailId}`;

/** The last item of each key, in first-seen order. */
export function lastPerKey<T extends MessageKey>(items: readonly T[]): T[] {
  return [...new Map(items.map((item) => [keyOf(item), item])).values()];
}

/**
 * The statements that replace the documents of the given rowids, for the
 * caller's transaction: sent together, they cost one wait, not two a chunk.
 */
export function replaceDocumentStatements(documents: readonly SearchDocument[]): Statement[] {
  return chunks(documents).flatMap((part): Statement[] => {
    const replaced = part.filter((d) => !d.isNew).map((d) => d.rowid);
    const remove: Statement[] =
      replaced.length > 0
        ? [[`DELETE FROM message_fts WHERE rowid IN (${placeholders(replaced.length)})`, replaced]]
        : [];
    return [
      ...remove,
      [
        `INSERT INTO message_fts(rowid, body, subject, from_name, from_email, to_addresses, attachment_names,
           cjk_bigrams)
         VALUES ${rowPlaceholders(part.length, 8)}`,
        part.flatMap((d) => [
          d.rowid,
          d.body,
          d.subject,
          d.fromName,
          d.fromEmail,
          d.toAddresses,
          d.attachmentNames,
          cjkBigrams([d.subject, d.fromName, d.toAddresses, d.attachmentNames, d.body].join("\n")),
        ]),
      ],
    ];
  });
}
