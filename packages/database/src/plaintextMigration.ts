import { createLogger } from "@corvanta/core/observability/logger";

import { copyDatabase } from "./copyDatabase";
import { dataFilePath, deleteDatabaseFiles } from "./dataFiles";
import type { DesktopSqlDriver, DesktopSqlPage } from "./drivers/desktopSqlDriver";
import { errorText } from "./storeErrors";

const log = createLogger("corvanta.db.plaintext");

export interface PlaintextMigration {
  page: DesktopSqlPage;
  filename: string;
  key: string;
  now?: () => number;
}

/**
 * Encrypts a store written before encryption, keeping every row. The host
 * can neither attach nor rename, so the page copies: first the plaintext
 * store to "<name>.plaintext-<ms>" (the old file set aside), then that copy
 * into a new encrypted file under the store's name. Each copy runs in one
 * transaction and checks its row counts before committing. If the second copy
 * fails the plaintext store is put back, so the next start tries again.
 */
export async function migratePlaintextStore({
  page,
  filename,
  key,
  now = Date.now,
}: PlaintextMigration): Promise<DesktopSqlDriver> {
  const path = await dataFilePath(page, filename);
  const asideName = `${filename}.plaintext-${now()}`;
  const asidePath = await dataFilePath(page, asideName);

  const plain = await page.open(path);
  const aside = await page.open(asidePath);
  try {
    await copyDatabase(plain, aside);
  } finally {
    await plain.close();
  }
  await deleteDatabaseFiles(page, filename);

  const encrypted = await page.open(path, { encryptionKey: key });
  try {
    const counts = await copyDatabase(aside, encrypted);
    log.info(`encrypted ${filename}; the plaintext store is kept as ${asideName}`, counts);
    return encrypted;
  } catch (error) {
    await encrypted.close().catch(() => undefined);
    await restorePlaintext(page, filename, aside).catch((restoreError: unknown) => {
      throw new Error(
        `encrypting ${filename} failed (${errorText(error)}) and putting the plaintext store back failed (${errorText(restoreError)}); its rows are in ${asideName}`,
      );
    });
    throw new Error(`encrypting ${filename} failed; the plaintext store was put back: ${errorText(error)}`);
  } finally {
    await aside.close();
  }
}

async function restorePlaintext(
  page: DesktopSqlPage,
  filename: string,
  aside: DesktopSqlDriver,
): Promise<void> {
  // The failed copy rolled back, so the encrypted file holds nothing.
  await deleteDatabaseFiles(page, filename);
  const restored = await page.open(await dataFilePath(page, filename));
  try {
    await copyDatabase(aside, restored);
  } finally {
    await restored.close();
  }
}
