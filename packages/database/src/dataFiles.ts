import type { DesktopSqlPage } from "./drivers/desktopSqlDriver";

export const MAIL_STORE_FILENAME = "corvanta.db";
export const SEARCH_INDEX_FILENAME = "corvanta-search.db";

/** The full path of a file in the data directory, as the host names it. */
export function dataFilePath(page: DesktopSqlPage, filename: string): Promise<string> {
  return page.call<string>("corvanta_data_path", { filename });
}

/** Removes a closed database with its "-wal" and "-shm"; the host refuses an open one. */
export async function deleteDatabaseFiles(page: DesktopSqlPage, filename: string): Promise<void> {
  await page.call("delete_database_sidecars", { filename });
}
