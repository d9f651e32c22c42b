import { escapeLike } from "../search/likePattern";
import type { StoreContext } from "./storeTx";

/** Someone the user exchanged mail with, as the stored messages show them. */
export interface Correspondent {
  /** Lower-cased and trimmed. */
  address: string;
  /** The newest non-blank name the messages gave them, else "". */
  name: string;
  /** The user wrote to them (they are a recipient of a message from one of `ownAddresses`). */
  writtenTo: boolean;
  /** Epoch ms of the newest message that names them. */
  lastAt: number;
}

interface CorrespondentSql {
  address: string;
  name: string | null;
  written_to: number;
  last_at: number;
}

// People named by stored messages (drafts left out): the recipients of the
// user's own messages, and the senders of everyone else's.
const MENTIONS = `
  own(address) AS (SELECT lower(trim(value)) FROM json_each(?)),
  sent AS (
    SELECT e.sent_at AS at, e.to_json, e.cc_json, e.bcc_json FROM emails e
    WHERE e.is_draft = 0 AND lower(trim(json_extract(e.from_json, '$.address'))) IN (SELECT address FROM own)),
  mentions(address, name, at, written_to) AS (
    SELECT lower(trim(json_extract(p.value, '$.address'))), json_extract(p.value, '$.displayName'), s.at, 1
      FROM sent s, json_each(s.to_json) p
    UNION ALL
    SELECT lower(trim(json_extract(p.value, '$.address'))), json_extract(p.value, '$.displayName'), s.at, 1
      FROM sent s, json_each(s.cc_json) p
    UNION ALL
    SELECT lower(trim(json_extract(p.value, '$.address'))), json_extract(p.value, '$.displayName'), s.at, 1
      FROM sent s, json_each(s.bcc_json) p
    UNION ALL
    SELECT lower(trim(json_extract(e.from_json, '$.address'))), json_extract(e.from_json, '$.displayName'),
      e.received_at, 0
      FROM emails e
      WHERE e.is_draft = 0
        AND lower(trim(json_extract(e.from_json, '$.address'))) NOT IN (SELECT address FROM own))`;

/** Whom the user writes with, from the stored mail of every account. */
export class CorrespondentReads {
  constructor(private readonly store: StoreContext) {}

  /**
   * Up to `limit` people whose address holds `text`, or one of whose name's
   * words begins with it (case ignored for ASCII letters): those the user wrote
   * to first, then by the newest message.
   */
  async matching(text: string, ownAddresses: readonly string[], limit: number): Promise<Correspondent[]> {
    const needle = escapeLike(text.trim().toLowerCase());
    if (!needle || limit <= 0) return [];
    const rows = await this.store.driver.query<CorrespondentSql>(
      `WITH ${MENTIONS},
      matches AS (
        SELECT * FROM mentions
        WHERE address <> '' AND (address LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\' OR name LIKE ? ESCAPE '\\'))
      SELECT m.address,
        (SELECT n.name FROM matches n WHERE n.address = m.address AND trim(coalesce(n.name, '')) <> ''
          ORDER BY n.at DESC LIMIT 1) AS name,
        max(m.written_to) AS written_to, max(m.at) AS last_at
      FROM matches m GROUP BY m.address
      ORDER BY written_to DESC, last_at DESC, m.address LIMIT ?`,
      [JSON.stringify(ownAddresses), `%${needle}%`, `${needle}%`, `% ${needle}%`, limit],
    );
    return rows.map((row) => ({
      address: row.address,
      name: (row.name ?? "").trim(),
      writtenTo: Number(row.written_to) === 1,
      lastAt: Number(row.last_at),
    }));
  }
}
