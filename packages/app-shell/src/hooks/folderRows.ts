import type { Email } from "@corvanta/core/models/email";
import type { FolderRowEntry } from "@corvanta/database/repositories/emailReads";

import { emailRowToEmail } from "./mailRows";

/** One row of a folder as the server lists it: its envelope, or only its id (a placeholder). */
export type FolderRow =
  | { kind: "envelope"; emailId: string; receivedAt: number; email: Email; accountId?: string }
  | { kind: "placeholder"; emailId: string; receivedAt: number; accountId?: string };

export interface UseFolderRowsResult {
  rows: readonly FolderRow[];
  total: number | null;
  loading: boolean;
  exhausted: boolean;
  walkComplete: boolean;
  loadMore(): void;
  refresh(): void;
  error: string | null;
}

export const DEFAULT_PAGE_SIZE = 200;
export const RETRY_CLOSED_MS = 200;

export const EMPTY_FOLDER_ROWS: readonly FolderRow[] = Object.freeze([]);

export function toFolderRow(entry: FolderRowEntry, accountId?: string): FolderRow {
  const tag = accountId !== undefined ? { accountId } : {};
  return entry.email
    ? {
        kind: "envelope",
        emailId: entry.emailId,
        receivedAt: entry.sortReceivedAt,
        email: emailRowToEmail(entry.email),
        ...tag,
      }
    : { kind: "placeholder", emailId: entry.emailId, receivedAt: entry.sortReceivedAt, ...tag };
}

/** Newest first; equal times by message id, descending. */
export function compareFolderRows(a: FolderRow, b: FolderRow): number {
  return b.receivedAt - a.receivedAt || (a.emailId < b.emailId ? 1 : a.emailId > b.emailId ? -1 : 0);
}

export interface FolderRowsState {
  rows: readonly FolderRow[];
  total: number | null;
  loading: boolean;
  exhausted: boolean;
  walkComplete: boolean;
  error: string | null;
}

export const DISABLED_FOLDER_ROWS: FolderRowsState = Object.freeze({
  rows: EMPTY_FOLDER_ROWS,
  total: null,
  loading: false,
  exhausted: true,
  walkComplete: false,
  error: null,
});
