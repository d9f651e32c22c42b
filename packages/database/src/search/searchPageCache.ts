import type { DatabaseDriver } from "../drivers/types";

/**
 * Page cache, in KiB, of a connection that search reads. A text query reads
 * the matched terms' index pages and the ranking data of every hit, and the
 * thread index's hits are completed from their messages' rows; SQLite's
 * default of 2 MiB holds none of these at a hundred thousand messages, and
 * each page read again is decrypted again.
 */
const SEARCH_CACHE_KIB = 65_536;

/** Sets the connection's page cache for search; it holds for the connection's life. */
export function keepSearchPages(driver: Pick<DatabaseDriver, "exec">): Promise<void> {
  return driver.exec(`PRAGMA cache_size = -${SEARCH_CACHE_KIB}`);
}
