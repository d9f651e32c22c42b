import { getSecretStorage, type SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";

import { dataFilePath, deleteDatabaseFiles, SEARCH_INDEX_FILENAME } from "./dataFiles";
import { baseName } from "./drivers/absolutePath";
import { defaultPage, type DesktopSqlDriver, type DesktopSqlPage } from "./drivers/desktopSqlDriver";
import type { DatabaseDriver } from "./drivers/types";
import { createDatabaseEncryptionKeyProvider } from "./encryptionKey";
import type { Migrator } from "./migrator";
import { SearchMigrator } from "./search/searchMigrations";
import { keepSearchPages } from "./search/searchPageCache";
import { MissingDatabaseKeyError } from "./storeErrors";

export interface SearchIndexOptions {
  encryptionKey: string;
  page?: DesktopSqlPage;
  migrator?: Migrator;
  /** A table the migrated index must hold to count as healthy; "message_meta" unless given. */
  requiredTable?: string;
}

async function isHealthy(driver: DatabaseDriver, requiredTable: string | undefined): Promise<boolean> {
  try {
    const [check] = await driver.query<{ quick_check: string }>("PRAGMA quick_check");
    if (check?.quick_check !== "ok") return false;
    if (!requiredTable) return true;
    const [table] = await driver.query<{ n: number }>(
      "SELECT COUNT(*) AS n FROM sqlite_master WHERE type='table' AND name=?",
      [requiredTable],
    );
    return (table?.n ?? 0) > 0;
  } catch {
    return false;
  }
}

async function tuned(driver: DesktopSqlDriver): Promise<DesktopSqlDriver> {
  await keepSearchPages(driver);
  return driver;
}

/**
 * The search index holds nothing the mail store cannot give again, so a file
 * that does not open, migrate or check out is recreated without a guard.
 */
export async function openDesktopSearchDatabase(
  path: string,
  options: SearchIndexOptions,
): Promise<DatabaseDriver> {
  const page = options.page ?? defaultPage();
  const migrator = options.migrator ?? new SearchMigrator();
  const requiredTable = options.requiredTable ?? "message_meta";
  const filename = baseName(path);
  const open = () => page.open(path, { encryptionKey: options.encryptionKey });
  const recreate = async (driver?: DesktopSqlDriver) => {
    await driver?.close().catch(() => undefined);
    await deleteDatabaseFiles(page, filename);
    return open();
  };

  let driver: DesktopSqlDriver;
  try {
    driver = await open();
  } catch {
    driver = await recreate();
  }
  try {
    await migrator.run(driver);
    if (await isHealthy(driver, requiredTable)) return tuned(driver);
  } catch {
    // Recreated below.
  }
  driver = await recreate(driver);
  await migrator.run(driver);
  return tuned(driver);
}

/** The search index in the data directory, with the mail store's key (never a new one). */
export async function openWindowsSearchDatabase(
  options: {
    page?: DesktopSqlPage;
    secrets?: SecretStorage;
    migrator?: Migrator;
    requiredTable?: string;
  } = {},
): Promise<DatabaseDriver> {
  const page = options.page ?? defaultPage();
  const keys = createDatabaseEncryptionKeyProvider(options.secrets ?? getSecretStorage(), {
    beforeCreatingKey: async () => {
      throw new MissingDatabaseKeyError(
        "database encryption key is not in secure storage; open the mail store first",
      );
    },
  });
  const encryptionKey = await keys.getKey();
  return openDesktopSearchDatabase(await dataFilePath(page, SEARCH_INDEX_FILENAME), {
    encryptionKey,
    page,
    ...(options.migrator ? { migrator: options.migrator } : {}),
    ...(options.requiredTable ? { requiredTable: options.requiredTable } : {}),
  });
}
