/** One sidebar folder row's box in window coordinates. */
export interface FolderRowEntry {
  mailboxId: string;
  top: number;
  height: number;
  left?: number;
  width?: number;
  role?: string | null;
  accountId?: string;
}

export interface FolderRowHit {
  mailboxId: string;
  role: string | null | undefined;
  accountId: string | undefined;
}

let rows: FolderRowEntry[] = [];

function sameRow(entry: FolderRowEntry, mailboxId: string, accountId?: string): boolean {
  return entry.mailboxId === mailboxId && (accountId === undefined || entry.accountId === accountId);
}

/** Replaces the entry of the same mailbox (and account, when given), or appends. */
export function registerFolderRow(entry: FolderRowEntry): void {
  const index = rows.findIndex((row) => sameRow(row, entry.mailboxId, entry.accountId));
  if (index >= 0) rows[index] = entry;
  else rows.push(entry);
}

export function unregisterFolderRow(mailboxId: string, accountId?: string): void {
  rows = rows.filter((row) => !sameRow(row, mailboxId, accountId));
}

/** The first row whose box holds the point; rows without a horizontal extent never hit. */
export function hitTestFolderRowDetails(x: number, y: number): FolderRowHit | null {
  const hit = rows.find(
    (row) =>
      row.left !== undefined &&
      row.width !== undefined &&
      x >= row.left &&
      x < row.left + row.width &&
      y >= row.top &&
      y < row.top + row.height,
  );
  return hit ? { mailboxId: hit.mailboxId, role: hit.role, accountId: hit.accountId } : null;
}

export function getFolderRowMeta(mailboxId: string, accountId?: string): FolderRowEntry | null {
  return rows.find((row) => sameRow(row, mailboxId, accountId)) ?? null;
}

export function getFolderRowCenter(mailboxId: string, accountId?: string): { x: number; y: number } | null {
  const row = getFolderRowMeta(mailboxId, accountId);
  if (!row) return null;
  const x = row.width === undefined ? 100 : (row.left ?? 0) + row.width / 2;
  return { x, y: row.top + row.height / 2 };
}

/** Forgets every row; for tests. */
export function clearFolderRows(): void {
  rows = [];
}
