import { createLogger } from "@corvanta/core/observability/logger";
import { checkDiskSpace, type StatFs } from "@corvanta/core/observability/diskSpace";

import type { DatabaseDriver } from "./drivers/types";
import type { Migration } from "./migrations/migration";
import { REGISTERED_MIGRATIONS } from "./registeredMigrations";

export interface MigratorRunOptions {
  diskCheck?: { path: string; currentDbSizeBytes: number; statFsImpl?: StatFs };
}

const log = createLogger("corvanta.db.migrations");

export async function appliedVersions(driver: DatabaseDriver): Promise<Set<number>> {
  const [row] = await driver.query<{ cnt: number }>(
    "SELECT COUNT(*) AS cnt FROM sqlite_master WHERE type='table' AND name='schema_version'",
  );
  if (!row || row.cnt === 0) return new Set();
  const rows = await driver.query<{ version: number }>("SELECT version FROM schema_version");
  return new Set(rows.map((r) => r.version));
}

/** Brings a store's schema up to date; migrations are append-only and never undone. */
export class Migrator {
  private readonly migrations: readonly Migration[];

  constructor(migrations: readonly Migration[] = REGISTERED_MIGRATIONS) {
    this.migrations = [...migrations].sort((a, b) => a.version - b.version);
  }

  /** Registered versions not yet recorded, ascending: a gap is filled, not skipped. */
  async pending(driver: DatabaseDriver): Promise<Migration[]> {
    const applied = await appliedVersions(driver);
    return this.migrations.filter((m) => !applied.has(m.version));
  }

  async run(driver: DatabaseDriver, options: MigratorRunOptions = {}): Promise<void> {
    const pending = await this.pending(driver);
    if (pending.length === 0) return;
    if (options.diskCheck) await requireHeadroom(options.diskCheck);
    for (const migration of pending) {
      log.info(`applying migration ${migration.version}`);
      try {
        await driver.transaction(async (tx) => {
          if (migration.up) await migration.up(tx);
          else if (tx.execBatch) await tx.execBatch(migration.sql);
          else await tx.exec(migration.sql);
          await tx.exec("INSERT INTO schema_version(version, applied_at) VALUES(?, ?)", [
            migration.version,
            Date.now(),
          ]);
        });
      } catch (error) {
        log.error(`migration ${migration.version} failed`, error);
        throw error;
      }
    }
  }
}

async function requireHeadroom({
  path,
  currentDbSizeBytes,
  statFsImpl,
}: NonNullable<MigratorRunOptions["diskCheck"]>) {
  const required = currentDbSizeBytes * 2;
  const check = await checkDiskSpace(required, path, statFsImpl);
  if (check.platformStub) {
    log.warn("no way to measure free space here; migrating without the disk check");
    return;
  }
  if (!check.ok) {
    throw new Error(
      `migration aborted: insufficient disk space at ${path} (required ${required} bytes for SQLite WAL headroom, available ${check.availableBytes})`,
    );
  }
}
