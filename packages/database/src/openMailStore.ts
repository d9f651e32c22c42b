import { createLogger } from "@corvanta/core/observability/logger";
import { getSecretStorage, type SecretStorage } from "@corvanta/core/platform/secretStorage/secretStorage";

import { copyDatabase } from "./copyDatabase";
import { Database } from "./database";
import { dataFilePath, deleteDatabaseFiles, MAIL_STORE_FILENAME } from "./dataFiles";
import { defaultPage, type DesktopSqlDriver, type DesktopSqlPage } from "./drivers/desktopSqlDriver";
import { createDatabaseEncryptionKeyProvider } from "./encryptionKey";
import type { Migrator } from "./migrator";
import { migratePlaintextStore } from "./plaintextMigration";
import { assertDatabaseCanBeRebuiltFromRemote } from "./rebuildGuard";
import { DatabaseUnreadableError, errorText, MissingDatabaseKeyError } from "./storeErrors";
import { probeWithoutKey } from "./storeProbe";

const log = createLogger("corvanta.db.open");

/** Which page opens: only the main window makes keys, migrates or rebuilds. */
export type StoreWindow = "main" | "calendar";

export interface MailStoreOpenOptions {
  window?: StoreWindow;
  page?: DesktopSqlPage;
  secrets?: SecretStorage;
  migrator?: Migrator;
  now?: () => number;
}

interface Opening {
  page: DesktopSqlPage;
  window: StoreWindow;
  migrator: Migrator | undefined;
  now: () => number;
  path: string;
}

/** Refuses a new key while a store that only the missing key could open is on disk. */
async function refuseNewKeyOverData(open: Opening): Promise<void> {
  if (open.window !== "main") {
    throw new MissingDatabaseKeyError(
      "database encryption key is not in secure storage; the main window creates it before this window opens the store",
    );
  }
  const probe = await probeWithoutKey(open.page, open.path);
  if (probe.kind === "unreadable") {
    throw new MissingDatabaseKeyError(
      `${MAIL_STORE_FILENAME} exists but its encryption key is not in secure storage; the store was kept and no new key was made (the next start tries again)`,
    );
  }
  if (probe.kind === "empty") await deleteDatabaseFiles(open.page, MAIL_STORE_FILENAME);
  else await probe.driver.close();
}

function openDatabase(open: Opening, driver: DesktopSqlDriver): Promise<Database> {
  return Database.openWithDriver(driver, {
    ...(open.migrator ? { migrator: open.migrator } : {}),
    migrate: open.window === "main",
  });
}

/**
 * A store that opened with the key but cannot be used (a migration failed,
 * pages are damaged) is copied to "corvanta.db.broken-<ms>" and started
 * afresh; never when local-only work is queued in it.
 */
async function rebuildReadableStore(open: Opening, key: string, broken: DesktopSqlDriver): Promise<Database> {
  await assertDatabaseCanBeRebuiltFromRemote(broken);
  const asideName = `${MAIL_STORE_FILENAME}.broken-${open.now()}`;
  const aside = await open.page.open(await dataFilePath(open.page, asideName), { encryptionKey: key });
  try {
    await copyDatabase(broken, aside);
  } finally {
    await aside.close();
  }
  await broken.close();
  await deleteDatabaseFiles(open.page, MAIL_STORE_FILENAME);
  log.warn(`rebuilt ${MAIL_STORE_FILENAME}; the old store is kept as ${asideName}`);
  return openDatabase(open, await open.page.open(open.path, { encryptionKey: key }));
}

async function recoverMainStore(open: Opening, key: string, failure: unknown, keyed?: DesktopSqlDriver) {
  if (keyed) {
    try {
      return await rebuildReadableStore(open, key, keyed);
    } catch (error) {
      await keyed.close().catch(() => undefined);
      throw error;
    }
  }
  const probe = await probeWithoutKey(open.page, open.path);
  if (probe.kind === "plaintext") {
    await probe.driver.close();
    const encrypted = await migratePlaintextStore({
      page: open.page,
      filename: MAIL_STORE_FILENAME,
      key,
      now: open.now,
    });
    return openDatabase(open, encrypted);
  }
  if (probe.kind === "empty") {
    await deleteDatabaseFiles(open.page, MAIL_STORE_FILENAME);
    return openDatabase(open, await open.page.open(open.path, { encryptionKey: key }));
  }
  throw new DatabaseUnreadableError(
    `${MAIL_STORE_FILENAME} cannot be opened with the stored encryption key and was kept unchanged: ${errorText(failure)}`,
  );
}

/** Opens the mail store for this page; see openWindowsDatabase for the once-per-page form. */
export async function openMailStore(options: MailStoreOpenOptions = {}): Promise<Database> {
  const page = options.page ?? defaultPage();
  const open: Opening = {
    page,
    window: options.window ?? "main",
    migrator: options.migrator,
    now: options.now ?? Date.now,
    path: await dataFilePath(page, MAIL_STORE_FILENAME),
  };
  const keys = createDatabaseEncryptionKeyProvider(options.secrets ?? getSecretStorage(), {
    beforeCreatingKey: () => refuseNewKeyOverData(open),
  });
  const key = await keys.getKey();

  let keyed: DesktopSqlDriver | undefined;
  try {
    keyed = await page.open(open.path, { encryptionKey: key });
    return await openDatabase(open, keyed);
  } catch (failure) {
    if (open.window !== "main") {
      await keyed?.close().catch(() => undefined);
      throw failure;
    }
    log.warn(`${MAIL_STORE_FILENAME} did not open: ${errorText(failure)}`);
    return recoverMainStore(open, key, failure, keyed);
  }
}

let opening: Promise<Database> | undefined;

/** Once per page: a second call joins the open in progress or gets the open store. */
export function openWindowsDatabase(options: MailStoreOpenOptions = {}): Promise<Database> {
  opening ??= openMailStore(options).catch((error: unknown) => {
    opening = undefined;
    throw error;
  });
  return opening;
}
