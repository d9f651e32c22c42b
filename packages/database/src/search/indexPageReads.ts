import { queryPipelined, type Statement } from "../drivers/pipelined";
import type { DatabaseDriver } from "../drivers/types";
import type { EmailBody } from "../repositories/bodyRepo";
import { type ListByMailboxOptions, sameAccount } from "../repositories/emailReads";
import {
  INDEXED_ENVELOPE_COLUMNS,
  type IndexedEnvelopeFields,
  indexedEnvelopeFromSql,
} from "../repositories/emailRow";
import { beforeIndexedCursor, whereAll } from "../repositories/listCursor";
import { chunked, placeholders } from "../repositories/sqlLists";
import { groupBy } from "@corvanta/core/utils/groupBy";

/** Ids per statement. */
const PAGE_CHUNK = 200;

export interface StoredBody extends EmailBody {
  bodyTextStripped: string | null;
}

/**
 * The mail store's rows behind one backfill page, one statement per kind and
 * chunk: a read per message costs a bridge round trip each, which would
 * bound indexing to a few hundred messages a second.
 */
export class IndexPageReads {
  constructor(private readonly driver: DatabaseDriver) {}

  /**
   * The account's messages newest first, strictly before the cursor, with
   * only the columns a search document takes: a page reads no headers,
   * previews or stripped bodies it would throw away. The cursor is one
   * row-value comparison, so the walk starts at the cursor in the account's
   * received-time index: a page deep in a large mailbox does not pass every
   * newer message again (and read its row for the id) before its own.
   */
  async envelopes(accountId: string, opts: ListByMailboxOptions): Promise<IndexedEnvelopeFields[]> {
    const where = whereAll([
      sameAccount(accountId),
      beforeIndexedCursor("e.received_at", "e.id", opts.beforeReceivedAt, opts.beforeEmailId),
    ]);
    const rows = await this.driver.query(
      `SELECT ${INDEXED_ENVELOPE_COLUMNS.map((column) => `e.${column}`).join(", ")} FROM emails e ${where.sql}
       ORDER BY e.received_at DESC, e.id DESC LIMIT ?`,
      [...where.params, opts.limit],
    );
    return rows.map(indexedEnvelopeFromSql);
  }

  /** File names of each message's attachments; messages without any are absent. */
  attachmentNames(accountId: string, emailIds: readonly string[]): Promise<Map<string, string[]>> {
    return this.grouped<{ emailId: string; value: string }>(
      "SELECT email_id AS emailId, filename AS value FROM attachments WHERE account_id = ? AND email_id IN",
      accountId,
      emailIds,
    );
  }

  /** Roles of the folders each message is in (null for a folder without one). */
  folderRoles(accountId: string, emailIds: readonly string[]): Promise<Map<string, (string | null)[]>> {
    return this.grouped<{ emailId: string; value: string | null }>(
      `SELECT m.email_id AS emailId, b.role AS value FROM email_mailboxes m
       JOIN mailboxes b ON b.account_id = m.account_id AND b.id = m.mailbox_id
       WHERE m.account_id = ? AND m.email_id IN`,
      accountId,
      emailIds,
    );
  }

  /**
   * Stored bodies of messages still stored, with their stripped text. Where
   * the stripped text is there, it is all the index takes, so the plain and
   * HTML bodies come empty rather than crossing the bridge beside it.
   */
  async bodies(accountId: string, emailIds: readonly string[]): Promise<Map<string, StoredBody>> {
    const unstripped = (column: string) =>
      `CASE WHEN COALESCE(e.body_text_stripped, '') = '' THEN ${column} ELSE '' END`;
    const pages = await queryPipelined<StoredBody & { emailId: string }>(
      this.driver,
      chunked(emailIds, PAGE_CHUNK).map((chunk): Statement => [
        `SELECT b.email_id AS emailId, ${unstripped("b.body_text")} AS bodyText,
           ${unstripped("b.body_html")} AS bodyHtml, e.body_text_stripped AS bodyTextStripped
         FROM email_bodies b JOIN emails e ON e.account_id = b.account_id AND e.id = b.email_id
         WHERE b.account_id = ? AND b.email_id IN (${placeholders(chunk.length)})`,
        [accountId, ...chunk],
      ]),
    );
    return new Map(pages.flat().map(({ emailId, ...body }) => [emailId, body]));
  }

  /** One statement per chunk of ids, all sent at once. */
  private async grouped<R extends { emailId: string; value: R["value"] }>(
    select: string,
    accountId: string,
    emailIds: readonly string[],
  ): Promise<Map<string, R["value"][]>> {
    const pages = await queryPipelined<R>(
      this.driver,
      chunked(emailIds, PAGE_CHUNK).map((chunk): Statement => [
        `${select} (${placeholders(chunk.length)})`,
        [accountId, ...chunk],
      ]),
    );
    return groupBy(
      pages.flat(),
      (row) => row.emailId,
      (row) => row.value,
    );
  }
}
