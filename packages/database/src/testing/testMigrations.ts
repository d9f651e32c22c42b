import type { Migration } from "../migrations/migration";

/** Small migrations for the database layer's own tests: the real schema is elsewhere. */
export const SCHEMA_VERSION_TABLE: Migration = {
  version: 1,
  sql: "CREATE TABLE schema_version (version INTEGER PRIMARY KEY, applied_at INTEGER NOT NULL);",
};

export const NOTES_TABLE: Migration = {
  version: 2,
  sql: `CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL, tag BLOB);
        CREATE INDEX notes_body ON notes(body);`,
};

export const LOCAL_QUEUES: Migration = {
  version: 3,
  sql: `CREATE TABLE pending_actions (id INTEGER PRIMARY KEY, kind TEXT NOT NULL);
        CREATE TABLE outbox (id INTEGER PRIMARY KEY, raw TEXT NOT NULL);`,
};

export const TEST_MIGRATIONS: readonly Migration[] = [SCHEMA_VERSION_TABLE, NOTES_TABLE, LOCAL_QUEUES];
