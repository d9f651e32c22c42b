import type { Migration } from "./migration";

const ADDED_COLUMNS = ["bcc_json", "attachments_json"] as const;

/**
 * Stores whose mobile_drafts table was created after its first form already
 * have these columns, so each is added only where it is missing.
 */
export default {
  version: 36,
  sql: "",
  up: async (tx) => {
    const present = new Set(
      (await tx.query<{ name: string }>("PRAGMA table_info(mobile_drafts)")).map((c) => c.name),
    );
    for (const column of ADDED_COLUMNS) {
      if (!present.has(column)) {
        await tx.exec(`ALTER TABLE mobile_drafts ADD COLUMN ${column} TEXT NOT NULL DEFAULT '[]'`);
      }
    }
  },
} satisfies Migration;
