import type { Migration } from "./migrator";

/**
 * The mail store's migrations in version order. The schema lands with its own
 * change; until then the store opens with no tables of its own.
 */
export const REGISTERED_MIGRATIONS: readonly Migration[] = [];
