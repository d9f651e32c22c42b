import type { Migration } from "../migrations/migration";
import { Migrator } from "../migrator";
import searchSchema from "./migrations/001_search_schema";
import metaNotability from "./migrations/002_message_meta_notability";
import ftsMulticolumn from "./migrations/003_message_fts_multicolumn";
import metaMulticolumnFts from "./migrations/004_message_meta_multicolumn_fts";
import metaReceivedAll from "./migrations/005_message_meta_received_all";
import metaDocumentRowid from "./migrations/006_message_meta_document_rowid";
import ftsAutomerge from "./migrations/007_message_fts_automerge";
import metaDocumentLength from "./migrations/008_message_meta_document_length";
import ftsCjkBigrams from "./migrations/009_message_fts_cjk_bigrams";
import ftsCrisismerge from "./migrations/010_message_fts_crisismerge";

/** The search index's own schema versions, separate from the mail store's. */
export const SEARCH_MIGRATIONS: readonly Migration[] = [
  searchSchema,
  metaNotability,
  ftsMulticolumn,
  metaMulticolumnFts,
  metaReceivedAll,
  metaDocumentRowid,
  ftsAutomerge,
  metaDocumentLength,
  ftsCjkBigrams,
  ftsCrisismerge,
];

/** Brings "corvanta-search.db" up to date; it holds derived data, so it runs without the disk check. */
export class SearchMigrator extends Migrator {
  constructor() {
    super(SEARCH_MIGRATIONS);
  }
}
