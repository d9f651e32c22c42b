import { join } from "node:path";

import type { HostHarness } from "@corvanta/desktop-shared/testing/hostHarness";

import type { DesktopSqlDriver } from "../drivers/desktopSqlDriver";
import { Migrator } from "../migrator";
import { REGISTERED_MIGRATIONS } from "../registeredMigrations";
import { harnessPage } from "./harnessPage";

export const TEST_STORE_KEY = `x'${"5a".repeat(32)}'`;

/** An encrypted store file in the harness's data directory, opened through the real host. */
export async function openKeyedStore(host: HostHarness, filename = "corvanta.db"): Promise<DesktopSqlDriver> {
  const { page } = harnessPage(host);
  const dataDir = await page.call<string>("corvanta_data_path", { filename: "" });
  return page.open(join(dataDir, filename), { encryptionKey: TEST_STORE_KEY });
}

/** Brings a store to `version` the way an earlier build of the program left it. */
export function migrateTo(driver: DesktopSqlDriver, version: number): Promise<void> {
  return new Migrator(REGISTERED_MIGRATIONS.filter((m) => m.version <= version)).run(driver);
}
