import type { DesktopSqlDriver, DesktopSqlPage } from "./drivers/desktopSqlDriver";

export type StoreProbe =
  | { kind: "unreadable"; error: unknown }
  | { kind: "empty" }
  | { kind: "plaintext"; driver: DesktopSqlDriver };

/**
 * What a file is when no key is given: unreadable (encrypted, or damaged),
 * a plain file without tables (nothing to keep), or a plaintext store. A
 * plaintext store's connection is left open for the caller.
 */
export async function probeWithoutKey(page: DesktopSqlPage, path: string): Promise<StoreProbe> {
  let driver: DesktopSqlDriver;
  try {
    driver = await page.open(path);
  } catch (error) {
    return { kind: "unreadable", error };
  }
  try {
    const [row] = await driver.query<{ n: number }>("SELECT COUNT(*) AS n FROM sqlite_master");
    if (row && row.n > 0) return { kind: "plaintext", driver };
  } catch (error) {
    await driver.close().catch(() => undefined);
    return { kind: "unreadable", error };
  }
  await driver.close();
  return { kind: "empty" };
}
